// The chart's structure: every mark and every point of the result line sits
// at the x of its own bar's candle, and nothing is drawn for slots the
// export did not write.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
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
  std::string svg = cli::plot_svg(in, cli::PlotStyle::kPivots);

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
  auto marks = by_bar(cli::plot_svg(in, cli::PlotStyle::kPivots), "circle", "mark");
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
  std::string svg = cli::plot_svg(in, cli::PlotStyle::kLine);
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

TEST(Plot, TheLastBarsAloneAreDrawnWithTheirResults) {
  cli::PlotInput in = input(30);
  in.result[12] = 2;  // before the bars kept
  in.result[22] = 3;  // before the returned index
  in.result[26] = 4;
  in.returned = 24;
  cli::PlotInput tail = cli::last_bars(in, 10);
  ASSERT_EQ(tail.bars.size(), 10u);
  EXPECT_EQ(tail.bars[0].time, in.bars[20].time);
  EXPECT_EQ(tail.first_bar, 20);
  EXPECT_EQ(cli::first_result(tail), 4);
  std::string svg = cli::plot_svg(tail, cli::PlotStyle::kPivots);
  EXPECT_EQ(candle_x(svg).size(), 10u);
  auto marks = by_bar(svg, "circle", "mark");
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_TRUE(marks.count(6));  // bar 26
  // A tail of 0 or of more bars than there are keeps them all.
  EXPECT_EQ(cli::last_bars(in, 0).bars.size(), 30u);
  EXPECT_EQ(cli::last_bars(in, 40).first_bar, 0);
}

TEST(Plot, ReaddataDaysWithoutDataAreGapsAndItsLineSharesThePriceScale) {
  cli::PlotInput in = input(20);
  in.returned = 0;
  for (int i = 0; i < 20; ++i) in.result[i] = i % 7 == 3 ? 0 : in.bars[i].close;  // 0: no stored value
  std::string svg = cli::plot_svg(in, cli::PlotStyle::kLine, "readdata");
  std::regex line_re("<polyline class=\"result-line\" data-from=\"(\\d+)\" data-scale=\"(\\w+)\"[^>]*points=\"([^\"]*)\"");
  std::vector<int> from;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), line_re); it != std::sregex_iterator(); ++it) {
    from.push_back(std::stoi((*it)[1].str()));
    EXPECT_EQ((*it)[2].str(), "price");
    // Each point at the height of its bar's close: on the candles' scale.
    std::string pts = (*it)[3].str();
    std::regex pt("([-0-9.]+),([-0-9.]+)");
    int k = from.back();
    for (auto p = std::sregex_iterator(pts.begin(), pts.end(), pt); p != std::sregex_iterator(); ++p, ++k) {
      auto candle = by_bar(svg, "g", "candle")[k];
      size_t at = svg.find(candle);
      std::string rect = svg.substr(svg.find("<rect", at), 120);
      double top = std::stod(attr(rect, "y")), bottom = top + std::stod(attr(rect, "height"));
      double y = std::stod((*p)[2].str());
      EXPECT_TRUE(y >= top - 0.01 && y <= bottom + 0.01) << "bar " << k << " y " << y;
    }
  }
  EXPECT_EQ(from, (std::vector<int>{0, 4, 11, 18}));
  // Elsewhere a 0 is a value, and a line off the price scale gets its own.
  svg = cli::plot_svg(in, cli::PlotStyle::kLine, "SumSec");
  EXPECT_NE(svg.find("data-scale=\"right\""), std::string::npos);
  EXPECT_EQ(svg.find("data-scale=\"price\""), std::string::npos);
}

TEST(Plot, ARefusedCallShowsTheCandlesAndNoResult) {
  cli::PlotInput in = input(12);
  in.returned = -1;
  for (cli::PlotStyle style : {cli::PlotStyle::kPivots, cli::PlotStyle::kLine, cli::PlotStyle::kTrades}) {
    std::string svg = cli::plot_svg(in, style, "Trade");
    EXPECT_EQ(candle_x(svg).size(), 12u);
    EXPECT_EQ(svg.find("class=\"mark\""), std::string::npos);
    EXPECT_EQ(svg.find("result-"), std::string::npos);
    EXPECT_NE(svg.find("return -1 (refused)"), std::string::npos);
  }
}

TEST(Plot, TitlesAreEscapedAndNoBarsStillMakeADocument) {
  cli::PlotInput in;
  in.title = "a<b & \"c\"";
  std::string svg = cli::plot_svg(in, cli::PlotStyle::kLine);
  EXPECT_NE(svg.find("a&lt;b &amp; &quot;c&quot;"), std::string::npos);
  EXPECT_NE(svg.find("</svg>"), std::string::npos);
}

// The boxes a label or candle takes on the chart.
struct Box {
  double x0, y0, x1, y1;
  bool meets(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

std::vector<Box> candle_boxes(const std::string& svg) {
  std::vector<Box> out;
  std::regex re("<g class=\"candle\"[^>]*><line x1=\"([-0-9.]+)\" y1=\"([-0-9.]+)\" x2=\"[-0-9.]+\" y2=\"([-0-9.]+)\"[^>]*/>"
                "<rect x=\"([-0-9.]+)\" y=\"([-0-9.]+)\" width=\"([-0-9.]+)\" height=\"([-0-9.]+)\"");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), re); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    double x = std::stod(m[1]);
    out.push_back({x - 0.5, std::stod(m[2]), x + 0.5, std::stod(m[3])});  // the wick
    double rx = std::stod(m[4]), ry = std::stod(m[5]);
    out.push_back({rx, ry, rx + std::stod(m[6]), ry + std::stod(m[7])});  // the body
  }
  return out;
}

// A 12-pixel label: about 6 pixels a character either side of its x, 11
// pixels above its baseline and 2 below.
Box label_box(const std::string& element, size_t characters) {
  double x = std::stod(attr(element, "x")), y = std::stod(attr(element, "y"));
  return {x - 3.0 * characters, y - 11, x + 3.0 * characters, y + 2};
}

TEST(Plot, PivotNumbersStayClearOfEveryCandle) {
  // Many narrow candles, pivots on peaks and troughs of the closes.
  cli::PlotInput in = input(120);
  in.series.clear();
  for (const QuoteBar& b : in.bars) in.series.push_back(b.close);
  for (int i = 0; i < 120; ++i) in.result[i] = 0;
  int k = 0;
  for (int i = 1; i + 1 < 120; ++i) {
    bool peak = in.series[i] > in.series[i - 1] && in.series[i] >= in.series[i + 1];
    bool trough = in.series[i] < in.series[i - 1] && in.series[i] <= in.series[i + 1];
    if (peak || trough) in.result[i] = static_cast<float>(peak ? ++k : -(++k));
  }
  in.returned = 0;
  std::string svg = cli::plot_svg(in, cli::PlotStyle::kPivots);
  std::vector<Box> candles = candle_boxes(svg);
  ASSERT_EQ(candles.size(), 240u);
  auto labels = by_bar(svg, "text", "mark-label");
  ASSERT_EQ(static_cast<int>(labels.size()), k);
  for (auto& [bar, e] : labels) {
    std::smatch m;
    std::regex_search(e, m, std::regex(">([^<]*)$"));
    Box b = label_box(e, m[1].str().size());
    for (const Box& c : candles) EXPECT_FALSE(b.meets(c)) << "label of bar " << bar;
    // Peaks carry their numbers above, troughs below.
    double label_y = std::stod(attr(e, "y"));
    double mark_y = std::stod(attr(by_bar(svg, "circle", "mark")[bar], "cy"));
    EXPECT_EQ(label_y < mark_y, in.result[bar] > 0) << bar;
  }
}

TEST(Plot, TradingResultsAreBuyAndSellMarks) {
  cli::PlotInput in = input(10);
  in.returned = 0;
  for (int i = 0; i < 10; ++i) in.result[i] = 0;
  auto marks = [&](const char* name, std::vector<float> args) {
    in.args = args;
    std::vector<std::pair<int, int>> got;  // bar, side
    for (const cli::TradeMark& m : cli::trade_marks(name, in)) got.push_back({m.bar, m.side});
    return got;
  };
  using Marks = std::vector<std::pair<int, int>>;
  in.result[2] = 10.5f;
  in.result[6] = 11.25f;
  EXPECT_EQ(marks("Trade", {1, 1}), (Marks{{2, 1}, {6, 1}}));
  EXPECT_EQ(marks("Trade", {1, 4}), (Marks{{2, -1}, {6, -1}}));
  in.result[2] = 2;
  in.result[6] = 3;
  EXPECT_EQ(marks("TradeTime", {NAN, 1}), (Marks{{2, 1}, {6, -1}}));
  in.result[1] = 10010.02f;  // 开多
  in.result[2] = 20010.3f;   // 平多
  in.result[6] = 30009.5f;   // 开空
  in.result[8] = 40012.5f;   // 平空
  EXPECT_EQ(marks("Deal", {NAN, 7}), (Marks{{1, 1}, {2, -1}, {6, -1}, {8, 1}}));
  EXPECT_EQ(marks("Deal", {NAN, 7, 1}), (Marks{{1, 0}, {2, 0}, {6, 0}, {8, 0}}));
  in.args = {NAN, 7};
  std::vector<cli::TradeMark> deal = cli::trade_marks("Deal", in);
  EXPECT_EQ(deal[3].label, u8"平空 12.5");
  // The price as the trade log wrote it, not the float's difference 10.0195.
  EXPECT_EQ(deal[0].label, u8"开多 10.02");

  // Drawn under the low for a buy, over the high for a sell, labels clear
  // of the candles; no line of coded values.
  std::string svg = cli::plot_svg(in, cli::PlotStyle::kTrades, "Deal");
  EXPECT_EQ(svg.find("result-line"), std::string::npos);
  std::vector<Box> candles = candle_boxes(svg);
  std::regex path_re("<path class=\"trade (buy|sell)\" data-bar=\"(\\d+)\" d=\"M([-0-9.]+),([-0-9.]+) ");
  int seen = 0;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), path_re); it != std::sregex_iterator(); ++it, ++seen) {
    int bar = std::stoi((*it)[2]);
    double tip_y = std::stod((*it)[4]);
    const Box& wick = candles[2 * bar];
    EXPECT_NEAR(std::stod((*it)[3]), cli::plot_layout(10).bar_x(bar), 0.01);
    if ((*it)[1] == "buy")
      EXPECT_GT(tip_y, wick.y1) << bar;
    else
      EXPECT_LT(tip_y, wick.y0) << bar;
  }
  EXPECT_EQ(seen, 4);
  for (auto& [bar, e] : by_bar(svg, "text", "trade-label")) {
    Box b = label_box(e, 8);  // "平空 12.5": two wide characters and five narrow
    for (const Box& c : candles) EXPECT_FALSE(b.meets(c)) << "label of bar " << bar;
  }
}

TEST(Plot, OnlyTheTrendLineExportsMarkPivots) {
  for (const char* n : {"Tline", "TlineAll", "TlineNear", "TlineLow"}) EXPECT_TRUE(cli::marks_pivots(n));
  for (const char* n : {"SumSec", "readdata", "Trade", "tline"}) EXPECT_FALSE(cli::marks_pivots(n));
}

}  // namespace
