#include "cli/plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "frame/file_dump.h"
#include "trading/trade_marks.h"

namespace cli {
namespace {

std::string num(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

std::string value_text(float v) { return vx::float_text(v); }

std::string escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '"') out += "&quot;";
    else out += c;
  }
  return out;
}

bool written(const PlotInput& in, size_t i) {
  if (i >= in.result.size()) return false;
  float v = in.result[i];
  return v != in.untouched && std::isfinite(v);
}

// A value range that never collapses to a point.
struct Range {
  double lo = 0, hi = 0;
  bool any = false;
  void add(double v) {
    if (!std::isfinite(v)) return;
    if (!any) lo = hi = v;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    any = true;
  }
  void settle() {
    if (!any) lo = 0, hi = 1;
    if (hi - lo < 1e-9) {
      double pad = std::max(1.0, std::fabs(hi) * 0.05);
      lo -= pad;
      hi += pad;
    } else {
      double pad = (hi - lo) * 0.06;
      lo -= pad;
      hi += pad;
    }
  }
};

}  // namespace

PlotInput last_bars(const PlotInput& in, int n) {
  const int count = static_cast<int>(in.bars.size());
  if (n <= 0 || n >= count) return in;
  PlotInput out = in;
  const int cut = count - n;
  auto tail = [cut](auto& v) {
    if (static_cast<int>(v.size()) > cut) v.erase(v.begin(), v.begin() + cut);
  };
  tail(out.bars);
  tail(out.result);
  tail(out.series);
  out.first_bar = in.first_bar + cut;
  return out;
}

int first_result(const PlotInput& in) { return std::max(in.returned - in.first_bar, 0); }

bool zero_is_no_value(const std::string& name) { return name == "readdata"; }

bool marks_pivots(const std::string& name) {
  return name == "Tline" || name == "TlineAll" || name == "TlineNear" || name == "TlineLow";
}

PlotStyle plot_style(const std::string& name) {
  if (marks_pivots(name)) return PlotStyle::kPivots;
  if (name == "Trade" || name == "TradeTime" || name == "Deal") return PlotStyle::kTrades;
  return PlotStyle::kLine;
}

std::vector<TradeMark> trade_marks(const std::string& name, const PlotInput& in) {
  std::vector<TradeMark> out;
  const int n = static_cast<int>(in.bars.size());
  for (int i = first_result(in); i < n; ++i) {
    if (!written(in, static_cast<size_t>(i)) || in.result[i] == 0) continue;
    vx::TradeMarkText m = vx::trade_mark_text(name, in.args, in.result[i]);
    out.push_back(TradeMark{i, m.side, std::move(m.label)});
  }
  return out;
}

PlotLayout plot_layout(int count) {
  PlotLayout l;
  l.count = count;
  double step = count > 0 ? 900.0 / count : 10;
  step = std::max(3.0, std::min(14.0, step));
  l.width = step * std::max(count, 1);
  return l;
}

namespace {

// One chart being drawn: the input, its geometry and the price scale, and
// the SVG text so far.
struct Chart {
  const PlotInput& in;
  int n;
  PlotLayout l;
  Range price;
  double room;  // kept free above the highest high and below the lowest low
  std::string s;

  Chart(const PlotInput& input, PlotStyle style)
      : in(input), n(static_cast<int>(input.bars.size())), l(plot_layout(n)) {
    for (const QuoteBar& b : in.bars) {
      price.add(b.low);
      price.add(b.high);
    }
    price.settle();
    // Marks and their labels get room above the highest high and below the
    // lowest low.
    room = style == PlotStyle::kLine ? 0 : 24;
  }

  double py(double v) const { return l.top + room + (price.hi - v) / (price.hi - price.lo) * (l.height - 2 * room); }

  // The top of the highest and the bottom of the lowest candle a text of
  // that many bytes, centred at bar i, would cover (about 7 pixels a
  // character at 12 pixels).
  void covered(int i, size_t text_bytes, double* top_y, double* bottom_y) const {
    double half = 3.6 * static_cast<double>(text_bytes) + 2 + l.step() / 2;
    *top_y = py(in.bars[i].high);
    *bottom_y = py(in.bars[i].low);
    for (int j = 0; j < n; ++j) {
      if (std::fabs(l.bar_x(j) - l.bar_x(i)) >= half) continue;
      *top_y = std::min(*top_y, py(in.bars[j].high));
      *bottom_y = std::max(*bottom_y, py(in.bars[j].low));
    }
  }
};

// The document's head, background, title, the line of the return value and
// the plot area's frame.
void draw_frame(Chart& c) {
  const double total_w = c.l.left + c.l.width + 70;  // room for a scale at the right
  const double total_h = c.l.top + c.l.height + 60;
  std::string status = c.in.status;
  if (status.empty())
    status = "return " + std::to_string(c.in.returned) + (c.in.returned < 0 ? " (refused)" : "");
  std::string& s = c.s;
  s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  s += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(total_w) + "\" height=\"" + num(total_h) +
       "\" viewBox=\"0 0 " + num(total_w) + " " + num(total_h) + "\">\n";
  s += "<rect x=\"0\" y=\"0\" width=\"" + num(total_w) + "\" height=\"" + num(total_h) + "\" fill=\"#ffffff\"/>\n";
  s += "<text x=\"" + num(c.l.left) + "\" y=\"20\" font-family=\"sans-serif\" font-size=\"14\">" +
       escape(c.in.title) + "</text>\n";
  s += "<text x=\"" + num(c.l.left) + "\" y=\"38\" font-family=\"sans-serif\" font-size=\"12\" " +
       "fill=\"#555555\">" + escape(status) + "</text>\n";
  s += "<rect x=\"" + num(c.l.left) + "\" y=\"" + num(c.l.top) + "\" width=\"" + num(c.l.width) + "\" height=\"" +
       num(c.l.height) + "\" fill=\"none\" stroke=\"#999999\"/>\n";
}

// The price grid with its labels at the left, and time labels under the
// bars, about one per 90 pixels.
void draw_axes(Chart& c) {
  std::string& s = c.s;
  for (int k = 0; k <= 4; ++k) {
    double v = c.price.lo + (c.price.hi - c.price.lo) * k / 4;
    double y = c.py(v);
    s += "<line x1=\"" + num(c.l.left) + "\" y1=\"" + num(y) + "\" x2=\"" + num(c.l.left + c.l.width) + "\" y2=\"" +
         num(y) + "\" stroke=\"#eeeeee\"/>\n";
    s += "<text x=\"" + num(c.l.left - 6) + "\" y=\"" + num(y + 4) +
         "\" text-anchor=\"end\" font-family=\"sans-serif\" font-size=\"11\">" + num(v) + "</text>\n";
  }
  int every = std::max(1, static_cast<int>(90 / std::max(c.l.step(), 1.0)));
  for (int i = 0; i < c.n; i += every) {
    std::string t = vx::civil_text(c.in.bars[i].time, c.in.intraday);
    if (c.in.intraday && t.size() > 5) t = t.substr(5);  // MM-DD HH:MM:SS
    s += "<text x=\"" + num(c.l.bar_x(i)) + "\" y=\"" + num(c.l.top + c.l.height + 16) +
         "\" text-anchor=\"middle\" font-family=\"sans-serif\" font-size=\"10\">" + t + "</text>\n";
  }
}

void draw_candles(Chart& c) {
  double body = std::max(1.0, c.l.step() * 0.7);
  for (int i = 0; i < c.n; ++i) {
    const QuoteBar& b = c.in.bars[i];
    bool up = b.close >= b.open;
    const char* color = up ? "#d62728" : "#2ca02c";
    double x = c.l.bar_x(i);
    double top = c.py(std::max(b.open, b.close));
    double h = std::max(1.0, c.py(std::min(b.open, b.close)) - top);
    c.s += "<g class=\"candle\" data-bar=\"" + std::to_string(i) + "\"><line x1=\"" + num(x) + "\" y1=\"" +
           num(c.py(b.high)) + "\" x2=\"" + num(x) + "\" y2=\"" + num(c.py(b.low)) + "\" stroke=\"" + color +
           "\"/><rect x=\"" + num(x - body / 2) + "\" y=\"" + num(top) + "\" width=\"" + num(body) +
           "\" height=\"" + num(h) + "\" fill=\"" + (up ? "#ffffff" : color) + "\" stroke=\"" + color + "\"/></g>\n";
  }
}

// A mark sits on the value of the series at its bar when that value lies
// on the price scale, else just above the bar's high. Its number goes above
// a peak of the series and below a trough, beyond the candles it would
// cover.
void draw_pivot_marks(Chart& c) {
  const PlotInput& in = c.in;
  const int series_n = static_cast<int>(in.series.size());
  for (int i = first_result(in); i < c.n; ++i) {
    if (!written(in, i) || in.result[i] == 0) continue;
    double at = in.bars[i].high;
    bool on_series = i < series_n && std::isfinite(in.series[i]) && in.series[i] >= c.price.lo &&
                     in.series[i] <= c.price.hi;
    if (on_series) at = in.series[i];
    float v = in.result[i];
    bool above = v > 0;
    if (on_series) {
      float before = i > 0 ? in.series[i - 1] : in.series[i];
      float after = i + 1 < series_n ? in.series[i + 1] : in.series[i];
      if (in.series[i] >= std::max(before, after)) above = true;
      else if (in.series[i] <= std::min(before, after)) above = false;
    }
    std::string text = value_text(v);
    double x = c.l.bar_x(i), y = c.py(at), top_y, bottom_y;
    c.covered(i, text.size(), &top_y, &bottom_y);
    double ty = above ? std::min(top_y, y - 4) - 5 : std::max(bottom_y, y + 4) + 14;
    c.s += "<circle class=\"mark\" data-bar=\"" + std::to_string(i) + "\" cx=\"" + num(x) + "\" cy=\"" + num(y) +
           "\" r=\"4\" fill=\"#1f77b4\" stroke=\"#ffffff\"/>\n";
    c.s += "<text class=\"mark-label\" data-bar=\"" + std::to_string(i) + "\" x=\"" + num(x) + "\" y=\"" + num(ty) +
           "\" text-anchor=\"middle\" font-family=\"sans-serif\" font-size=\"12\" "
           "font-weight=\"bold\" fill=\"#1f77b4\">" +
           text + "</text>\n";
  }
}

// A buy is a red triangle pointing up under the bar's low, a sell a green
// one pointing down over its high; a deal without a side a blue diamond
// over the high. Labels go beyond the candles they would cover.
void draw_trade_marks(Chart& c, const std::string& export_name) {
  for (const TradeMark& m : trade_marks(export_name, c.in)) {
    int i = m.bar;
    double x = c.l.bar_x(i), top_y, bottom_y;
    c.covered(i, m.label.size(), &top_y, &bottom_y);  // bytes: room to spare for Chinese
    const char* kind = m.side > 0 ? "buy" : m.side < 0 ? "sell" : "deal";
    const char* color = m.side > 0 ? "#d62728" : m.side < 0 ? "#2ca02c" : "#1f77b4";
    std::string shape;
    double ty;
    if (m.side > 0) {
      double tip = c.py(c.in.bars[i].low) + 3;
      shape = "M" + num(x) + "," + num(tip) + " L" + num(x - 5) + "," + num(tip + 9) + " L" + num(x + 5) + "," +
              num(tip + 9) + " Z";
      ty = std::max(bottom_y + 3, tip + 9) + 13;
    } else if (m.side < 0) {
      double tip = c.py(c.in.bars[i].high) - 3;
      shape = "M" + num(x) + "," + num(tip) + " L" + num(x - 5) + "," + num(tip - 9) + " L" + num(x + 5) + "," +
              num(tip - 9) + " Z";
      ty = std::min(top_y - 3, tip - 9) - 4;
    } else {
      double d = c.py(c.in.bars[i].high) - 9;
      shape = "M" + num(x) + "," + num(d - 5) + " L" + num(x + 5) + "," + num(d) + " L" + num(x) + "," +
              num(d + 5) + " L" + num(x - 5) + "," + num(d) + " Z";
      ty = std::min(top_y - 3, d - 5) - 4;
    }
    c.s += "<path class=\"trade " + std::string(kind) + "\" data-bar=\"" + std::to_string(i) + "\" d=\"" + shape +
           "\" fill=\"" + color + "\"/>\n";
    c.s += "<text class=\"trade-label\" data-bar=\"" + std::to_string(i) + "\" x=\"" + num(x) + "\" y=\"" + num(ty) +
           "\" text-anchor=\"middle\" font-family=\"sans-serif\" font-size=\"12\" fill=\"" + color + "\">" +
           escape(m.label) + "</text>\n";
  }
}

// The result as a line through the slots that hold a value, one polyline
// per run of them (a lone one a dot): on the price scale when every value
// lies on it, else on a scale of its own at the right.
void draw_series(Chart& c, const std::string& export_name) {
  const PlotInput& in = c.in;
  const bool zero_gap = zero_is_no_value(export_name);
  auto has_value = [&](int i) { return written(in, static_cast<size_t>(i)) && !(zero_gap && in.result[i] == 0); };
  const int first = first_result(in);
  Range r;
  for (int i = first; i < c.n; ++i)
    if (has_value(i)) r.add(in.result[i]);
  if (!r.any) return;
  const bool on_price = r.lo >= c.price.lo && r.hi <= c.price.hi;
  if (!on_price) r.settle();
  const double top = c.l.top, height = c.l.height;
  auto ry = [&](double v) { return on_price ? c.py(v) : top + (r.hi - v) / (r.hi - r.lo) * height; };
  if (!on_price)
    for (int k = 0; k <= 4; ++k) {
      double v = r.lo + (r.hi - r.lo) * k / 4;
      c.s += "<text x=\"" + num(c.l.left + c.l.width + 6) + "\" y=\"" + num(ry(v) + 4) +
             "\" font-family=\"sans-serif\" font-size=\"11\" fill=\"#1f77b4\">" + value_text(static_cast<float>(v)) +
             "</text>\n";
    }
  const char* scale = on_price ? "price" : "right";
  for (int i = first; i < c.n;) {
    if (!has_value(i)) {
      ++i;
      continue;
    }
    int j = i;
    while (j + 1 < c.n && has_value(j + 1)) ++j;
    if (j == i) {
      c.s += "<circle class=\"result-point\" data-bar=\"" + std::to_string(i) + "\" data-scale=\"" + scale +
             "\" cx=\"" + num(c.l.bar_x(i)) + "\" cy=\"" + num(ry(in.result[i])) + "\" r=\"3\" fill=\"#1f77b4\"/>\n";
    } else {
      c.s += "<polyline class=\"result-line\" data-from=\"" + std::to_string(i) + "\" data-scale=\"" + scale +
             "\" fill=\"none\" stroke=\"#1f77b4\" stroke-width=\"1.5\" points=\"";
      for (int k = i; k <= j; ++k) {
        if (k > i) c.s += " ";
        c.s += num(c.l.bar_x(k)) + "," + num(ry(in.result[k]));
      }
      c.s += "\"/>\n";
    }
    i = j + 1;
  }
}

}  // namespace

std::string plot_svg(const PlotInput& in, PlotStyle style, const std::string& export_name) {
  Chart c(in, style);
  draw_frame(c);
  draw_axes(c);
  draw_candles(c);
  if (style == PlotStyle::kPivots)
    draw_pivot_marks(c);
  else if (style == PlotStyle::kTrades)
    draw_trade_marks(c, export_name);
  else
    draw_series(c, export_name);
  c.s += "</svg>\n";
  return c.s;
}

}  // namespace cli
