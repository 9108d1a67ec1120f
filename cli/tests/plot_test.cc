// The chart's structure: every mark and every point of the result line sits
// at the x of its own bar's candle, and nothing is drawn for slots the
// export did not write.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "cli/plot.h"

namespace {

constexpr float kUntouched = -7777.0f;

std::vector<QuoteBar> bars(int n) {
  std::vector<QuoteBar> out;
  for (int i = 0; i < n; ++i) {
    QuoteBar b{};
    b.time = 1704153600 + i * 86400;
    float c = 10 + std::sin(i * 0.7f) * 2;
    b.open = c - 0.1f * (i % 3 - 1);
    b.close = c;
    b.high = c + 0.5f;
    b.low = c - 0.5f;
    out.push_back(b);
  }
  return out;
}

std::string attr(const std::string& element, const std::string& name) {
  std::smatch m;
  std::regex re(" " + name + "=\"([^\"]*)\"");
  return std::regex_search(element, m, re) ? m[1].str() : "";
}

// Elements of one class, keyed by their data-bar.
std::map<int, std::string> by_bar(const std::string& svg, const std::string& tag,
                                  const std::string& cls) {
  std::map<int, std::string> out;
  std::regex re("<" + tag + " class=\"" + cls + "\"[^>]*>([^<]*)");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), re); it != std::sregex_iterator(); ++it) {
    std::string e = (*it)[0].str();
    out[std::stoi(attr(e, "data-bar"))] = e;
  }
  return out;
}

// x of each candle's wick.
std::map<int, double> candle_x(const std::string& svg) {
  std::map<int, double> out;
  for (auto& [bar, e] : by_bar(svg, "g", "candle")) {
    size_t line = svg.find(e);
    std::string rest = svg.substr(line, 200);
    out[bar] = std::stod(attr(rest, "x1"));
  }
  return out;
}

cli::PlotInput input(int n) {
  cli::PlotInput in;
  in.bars = bars(n);
  in.result.assign(n, kUntouched);
  in.untouched = kUntouched;
  in.title = "Tline(high, 5) on 600000";
  for (const QuoteBar& b : in.bars) in.series.push_back(b.high);
  return in;
}

TEST(Plot, MarksSitAtTheXOfTheirBarsWithTheirNumbers) {
  cli::PlotInput in = input(30);
  for (int i = 0; i < 30; ++i) in.result[i] = 0;
  in.result[5] = 3;
  in.result[12] = 2;
  in.result[21] = -1;  // TlineAll ranks below the reference are negative
  in.returned = 0;
  std::string svg = cli::plot_svg(in, true);

  std::map<int, double> cx = candle_x(svg);
  ASSERT_EQ(cx.size(), 30u);
  cli::PlotLayout l = cli::plot_layout(30);
  for (auto& [bar, x] : cx) EXPECT_NEAR(x, l.bar_x(bar), 0.01) << bar;

  auto marks = by_bar(svg, "circle", "mark");
  auto labels = by_bar(svg, "text", "mark-label");
  ASSERT_EQ(marks.size(), 3u);
  ASSERT_EQ(labels.size(), 3u);
  const std::map<int, std::string> expect = {{5, "3"}, {12, "2"}, {21, "-1"}};
  for (auto& [bar, text] : expect) {
    ASSERT_TRUE(marks.count(bar)) << bar;
    EXPECT_NEAR(std::stod(attr(marks[bar], "cx")), cx[bar], 0.01) << bar;
    EXPECT_NEAR(std::stod(attr(labels[bar], "x")), cx[bar], 0.01) << bar;
    std::smatch m;
    std::regex_search(labels[bar], m, std::regex(">([^<]*)$"));
    EXPECT_EQ(m[1].str(), text) << bar;
  }
  // A mark lies on the series value at its bar: above the low, at the high.
  double y5 = std::stod(attr(marks[5], "cy"));
  double y12 = std::stod(attr(marks[12], "cy"));
  EXPECT_EQ(in.series[5] > in.series[12], y5 < y12);
}

TEST(Plot, MarksOnlyFromTheReturnedIndexAndNeverForUnwrittenSlots) {
  cli::PlotInput in = input(20);
  in.result[2] = 1;     // before the first valid index: not a result
  in.result[8] = 1;     // untouched elsewhere, zero at 9
  in.result[9] = 0;
  in.returned = 5;
  auto marks = by_bar(cli::plot_svg(in, true), "circle", "mark");
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_TRUE(marks.count(8));
}

TEST(Plot, SeriesResultsAreLinesThroughTheWrittenSlots) {
  cli::PlotInput in = input(25);
  for (int i = 5; i < 12; ++i) in.result[i] = static_cast<float>(i * 100);
  for (int i = 14; i < 25; ++i) in.result[i] = static_cast<float>(i);
  in.result[13] = 7;  // after the gap at 12: one run 13..24
  in.result[3] = 1;   // a lone slot (4 is untouched): a dot
  in.returned = 3;
  std::string svg = cli::plot_svg(in, false);
  EXPECT_EQ(svg.find("class=\"mark\""), std::string::npos);
  std::map<int, double> cx = candle_x(svg);

  std::regex line_re("<polyline class=\"result-line\" data-from=\"(\\d+)\"[^>]*points=\"([^\"]*)\"");
  std::vector<std::pair<int, std::vector<double>>> lines;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), line_re); it != std::sregex_iterator(); ++it) {
    std::vector<double> xs;
    std::string pts = (*it)[2].str();
    std::regex pt("([-0-9.]+),([-0-9.]+)");
    for (auto p = std::sregex_iterator(pts.begin(), pts.end(), pt); p != std::sregex_iterator(); ++p)
      xs.push_back(std::stod((*p)[1].str()));
    lines.push_back({std::stoi((*it)[1].str()), xs});
  }
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].first, 5);
  ASSERT_EQ(lines[0].second.size(), 7u);
  EXPECT_EQ(lines[1].first, 13);
  ASSERT_EQ(lines[1].second.size(), 12u);
  for (auto& [from, xs] : lines)
    for (size_t k = 0; k < xs.size(); ++k) EXPECT_NEAR(xs[k], cx[from + static_cast<int>(k)], 0.01);
  auto dots = by_bar(svg, "circle", "result-point");
  ASSERT_EQ(dots.size(), 1u);
  EXPECT_NEAR(std::stod(attr(dots[3], "cx")), cx[3], 0.01);
}

TEST(Plot, ARefusedCallShowsTheCandlesAndNoResult) {
  cli::PlotInput in = input(12);
  in.returned = -1;
  for (bool marks : {true, false}) {
    std::string svg = cli::plot_svg(in, marks);
    EXPECT_EQ(candle_x(svg).size(), 12u);
    EXPECT_EQ(svg.find("class=\"mark\""), std::string::npos);
    EXPECT_EQ(svg.find("result-"), std::string::npos);
    EXPECT_NE(svg.find("return -1 (refused)"), std::string::npos);
  }
}

TEST(Plot, TitlesAreEscapedAndNoBarsStillMakeADocument) {
  cli::PlotInput in;
  in.title = "a<b & \"c\"";
  std::string svg = cli::plot_svg(in, false);
  EXPECT_NE(svg.find("a&lt;b &amp; &quot;c&quot;"), std::string::npos);
  EXPECT_NE(svg.find("</svg>"), std::string::npos);
}

TEST(Plot, OnlyTheTrendLineExportsMarkPivots) {
  for (const char* n : {"Tline", "TlineAll", "TlineNear", "TlineLow"}) EXPECT_TRUE(cli::marks_pivots(n));
  for (const char* n : {"SumSec", "readdata", "Trade", "tline"}) EXPECT_FALSE(cli::marks_pivots(n));
}

}  // namespace
