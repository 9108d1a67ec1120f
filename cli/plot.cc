#include "cli/plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "frame/file_dump.h"

namespace cli {
namespace {

std::string num(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

std::string value_text(float v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return buf;
}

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

bool marks_pivots(const std::string& name) {
  return name == "Tline" || name == "TlineAll" || name == "TlineNear" || name == "TlineLow";
}

PlotStyle plot_style(const std::string& name) {
  if (marks_pivots(name)) return PlotStyle::kPivots;
  if (name == "Trade" || name == "TradeTime" || name == "Deal") return PlotStyle::kTrades;
  return PlotStyle::kLine;
}

std::vector<TradeMark> trade_marks(const std::string& name, const PlotInput& in) {
  auto arg = [&](size_t i, float def) {
    return i < in.args.size() && std::isfinite(in.args[i]) ? in.args[i] : def;
  };
  std::vector<TradeMark> out;
  const int n = static_cast<int>(in.bars.size());
  for (int i = std::max(in.returned, 0); i < n; ++i) {
    if (!written(in, static_cast<size_t>(i)) || in.result[i] == 0) continue;
    float v = in.result[i];
    TradeMark m{i, 0, value_text(v)};
    if (name == "Trade") {
      int mode = static_cast<int>(arg(1, 0));
      m.side = mode == 1 || mode == 2 ? 1 : mode == 3 || mode == 4 ? -1 : 0;
      m.label = std::string(m.side > 0 ? u8"买 " : m.side < 0 ? u8"卖 " : "") + value_text(v);
    } else if (name == "TradeTime") {
      m.side = v == 2 ? 1 : v == 3 ? -1 : 0;
      m.label = m.side > 0 ? u8"买" : m.side < 0 ? u8"卖" : value_text(v);
    } else if (name == "Deal" && static_cast<int>(arg(2, 0)) == 0 && v > 0) {
      static const char* const kActions[] = {u8"开多", u8"平多", u8"开空", u8"平空"};
      static const int kSides[] = {1, -1, -1, 1};
      int action = static_cast<int>(std::floor(v / 10000));
      if (action >= 1 && action <= 4) {
        m.side = kSides[action - 1];
        m.label = std::string(kActions[action - 1]) + " " + value_text(static_cast<float>(v - action * 10000.0));
      }
    }
    out.push_back(m);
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

std::string plot_svg(const PlotInput& in, PlotStyle style, const std::string& export_name) {
  const int n = static_cast<int>(in.bars.size());
  PlotLayout l = plot_layout(n);
  const double right_axis = 70;
  const double total_w = l.left + l.width + right_axis;
  const double total_h = l.top + l.height + 60;

  Range price;
  for (const QuoteBar& b : in.bars) {
    price.add(b.low);
    price.add(b.high);
  }
  price.settle();
  // Marks and their labels get room above the highest high and below the
  // lowest low.
  const double room = style == PlotStyle::kLine ? 0 : 24;
  auto py = [&](double v) {
    return l.top + room + (price.hi - v) / (price.hi - price.lo) * (l.height - 2 * room);
  };
  // The top of the highest and the bottom of the lowest candle a text of
  // that many bytes, centred at bar i, would cover (about 7 pixels a
  // character at 12 pixels).
  auto covered = [&](int i, size_t text_bytes, double* top_y, double* bottom_y) {
    double half = 3.6 * static_cast<double>(text_bytes) + 2 + l.step() / 2;
    *top_y = py(in.bars[i].high);
    *bottom_y = py(in.bars[i].low);
    for (int j = 0; j < n; ++j) {
      if (std::fabs(l.bar_x(j) - l.bar_x(i)) >= half) continue;
      *top_y = std::min(*top_y, py(in.bars[j].high));
      *bottom_y = std::max(*bottom_y, py(in.bars[j].low));
    }
  };

  std::string s;
  s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  s += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(total_w) + "\" height=\"" +
       num(total_h) + "\" viewBox=\"0 0 " + num(total_w) + " " + num(total_h) + "\">\n";
  s += "<rect x=\"0\" y=\"0\" width=\"" + num(total_w) + "\" height=\"" + num(total_h) +
       "\" fill=\"#ffffff\"/>\n";
  s += "<text x=\"" + num(l.left) + "\" y=\"20\" font-family=\"sans-serif\" font-size=\"14\">" +
       escape(in.title) + "</text>\n";
  s += "<text x=\"" + num(l.left) + "\" y=\"38\" font-family=\"sans-serif\" font-size=\"12\" " +
       "fill=\"#555555\">return " + std::to_string(in.returned) +
       (in.returned < 0 ? " (refused)" : "") + "</text>\n";

  // Frame, price grid and labels.
  s += "<rect x=\"" + num(l.left) + "\" y=\"" + num(l.top) + "\" width=\"" + num(l.width) +
       "\" height=\"" + num(l.height) + "\" fill=\"none\" stroke=\"#999999\"/>\n";
  for (int k = 0; k <= 4; ++k) {
    double v = price.lo + (price.hi - price.lo) * k / 4;
    double y = py(v);
    s += "<line x1=\"" + num(l.left) + "\" y1=\"" + num(y) + "\" x2=\"" + num(l.left + l.width) +
         "\" y2=\"" + num(y) + "\" stroke=\"#eeeeee\"/>\n";
    s += "<text x=\"" + num(l.left - 6) + "\" y=\"" + num(y + 4) +
         "\" text-anchor=\"end\" font-family=\"sans-serif\" font-size=\"11\">" + num(v) +
         "</text>\n";
  }
  // Time labels, about one per 90 pixels.
  int every = std::max(1, static_cast<int>(90 / std::max(l.step(), 1.0)));
  for (int i = 0; i < n; i += every) {
    std::string t = vx::civil_text(in.bars[i].time, in.intraday);
    if (in.intraday && t.size() > 5) t = t.substr(5);  // MM-DD HH:MM:SS
    s += "<text x=\"" + num(l.bar_x(i)) + "\" y=\"" + num(l.top + l.height + 16) +
         "\" text-anchor=\"middle\" font-family=\"sans-serif\" font-size=\"10\">" + t +
         "</text>\n";
  }

  // Candles.
  double body = std::max(1.0, l.step() * 0.7);
  for (int i = 0; i < n; ++i) {
    const QuoteBar& b = in.bars[i];
    bool up = b.close >= b.open;
    const char* color = up ? "#d62728" : "#2ca02c";
    double x = l.bar_x(i);
    double top = py(std::max(b.open, b.close));
    double h = std::max(1.0, py(std::min(b.open, b.close)) - top);
    s += "<g class=\"candle\" data-bar=\"" + std::to_string(i) + "\"><line x1=\"" + num(x) +
         "\" y1=\"" + num(py(b.high)) + "\" x2=\"" + num(x) + "\" y2=\"" + num(py(b.low)) +
         "\" stroke=\"" + color + "\"/><rect x=\"" + num(x - body / 2) + "\" y=\"" + num(top) +
         "\" width=\"" + num(body) + "\" height=\"" + num(h) + "\" fill=\"" +
         (up ? "#ffffff" : color) + "\" stroke=\"" + color + "\"/></g>\n";
  }

  int first = std::max(in.returned, 0);
  if (style == PlotStyle::kPivots) {
    // A mark sits on the value of the series at its bar when that value
    // lies on the price scale, else just above the bar's high. Its number
    // goes above a peak of the series and below a trough, beyond the
    // candles it would cover.
    for (int i = first; i < n; ++i) {
      if (!written(in, i) || in.result[i] == 0) continue;
      double at = in.bars[i].high;
      bool on_series = i < static_cast<int>(in.series.size()) && std::isfinite(in.series[i]) &&
                       in.series[i] >= price.lo && in.series[i] <= price.hi;
      if (on_series) at = in.series[i];
      float v = in.result[i];
      bool above = v > 0;
      if (on_series) {
        float before = i > 0 ? in.series[i - 1] : in.series[i];
        float after = i + 1 < static_cast<int>(in.series.size()) ? in.series[i + 1] : in.series[i];
        if (in.series[i] >= std::max(before, after)) above = true;
        else if (in.series[i] <= std::min(before, after)) above = false;
      }
      std::string text = value_text(v);
      double x = l.bar_x(i), y = py(at), top_y, bottom_y;
      covered(i, text.size(), &top_y, &bottom_y);
      double ty = above ? std::min(top_y, y - 4) - 5 : std::max(bottom_y, y + 4) + 14;
      s += "<circle class=\"mark\" data-bar=\"" + std::to_string(i) + "\" cx=\"" + num(x) +
           "\" cy=\"" + num(y) + "\" r=\"4\" fill=\"#1f77b4\" stroke=\"#ffffff\"/>\n";
      s += "<text class=\"mark-label\" data-bar=\"" + std::to_string(i) + "\" x=\"" + num(x) +
           "\" y=\"" + num(ty) +
           "\" text-anchor=\"middle\" font-family=\"sans-serif\" font-size=\"12\" "
           "font-weight=\"bold\" fill=\"#1f77b4\">" +
           text + "</text>\n";
    }
  } else if (style == PlotStyle::kTrades) {
    // A buy is a red triangle pointing up under the bar's low, a sell a
    // green one pointing down over its high; a deal without a side a blue
    // diamond over the high. Labels go beyond the candles they would cover.
    for (const TradeMark& m : trade_marks(export_name, in)) {
      int i = m.bar;
      double x = l.bar_x(i), top_y, bottom_y;
      covered(i, m.label.size(), &top_y, &bottom_y);  // bytes: room to spare for Chinese
      const char* kind = m.side > 0 ? "buy" : m.side < 0 ? "sell" : "deal";
      const char* color = m.side > 0 ? "#d62728" : m.side < 0 ? "#2ca02c" : "#1f77b4";
      std::string shape;
      double ty;
      if (m.side > 0) {
        double tip = py(in.bars[i].low) + 3;
        shape = "M" + num(x) + "," + num(tip) + " L" + num(x - 5) + "," + num(tip + 9) + " L" + num(x + 5) + "," +
                num(tip + 9) + " Z";
        ty = std::max(bottom_y + 3, tip + 9) + 13;
      } else if (m.side < 0) {
        double tip = py(in.bars[i].high) - 3;
        shape = "M" + num(x) + "," + num(tip) + " L" + num(x - 5) + "," + num(tip - 9) + " L" + num(x + 5) + "," +
                num(tip - 9) + " Z";
        ty = std::min(top_y - 3, tip - 9) - 4;
      } else {
        double c = py(in.bars[i].high) - 9;
        shape = "M" + num(x) + "," + num(c - 5) + " L" + num(x + 5) + "," + num(c) + " L" + num(x) + "," +
                num(c + 5) + " L" + num(x - 5) + "," + num(c) + " Z";
        ty = std::min(top_y - 3, c - 5) - 4;
      }
      s += "<path class=\"trade " + std::string(kind) + "\" data-bar=\"" + std::to_string(i) + "\" d=\"" + shape +
           "\" fill=\"" + color + "\"/>\n";
      s += "<text class=\"trade-label\" data-bar=\"" + std::to_string(i) + "\" x=\"" + num(x) + "\" y=\"" +
           num(ty) + "\" text-anchor=\"middle\" font-family=\"sans-serif\" font-size=\"12\" fill=\"" + color +
           "\">" + escape(m.label) + "</text>\n";
    }
  } else {
    Range r;
    for (int i = first; i < n; ++i)
      if (written(in, i)) r.add(in.result[i]);
    if (r.any) {
      r.settle();
      auto ry = [&](double v) { return l.top + (r.hi - v) / (r.hi - r.lo) * l.height; };
      for (int k = 0; k <= 4; ++k) {
        double v = r.lo + (r.hi - r.lo) * k / 4;
        s += "<text x=\"" + num(l.left + l.width + 6) + "\" y=\"" + num(ry(v) + 4) +
             "\" font-family=\"sans-serif\" font-size=\"11\" fill=\"#1f77b4\">" + value_text(v) +
             "</text>\n";
      }
      // One polyline per run of written slots; a lone slot is a dot.
      int i = first;
      while (i < n) {
        if (!written(in, i)) {
          ++i;
          continue;
        }
        int j = i;
        while (j + 1 < n && written(in, j + 1)) ++j;
        if (j == i) {
          s += "<circle class=\"result-point\" data-bar=\"" + std::to_string(i) + "\" cx=\"" +
               num(l.bar_x(i)) + "\" cy=\"" + num(ry(in.result[i])) +
               "\" r=\"3\" fill=\"#1f77b4\"/>\n";
        } else {
          s += "<polyline class=\"result-line\" data-from=\"" + std::to_string(i) +
               "\" fill=\"none\" stroke=\"#1f77b4\" stroke-width=\"1.5\" points=\"";
          for (int k = i; k <= j; ++k) {
            if (k > i) s += " ";
            s += num(l.bar_x(k)) + "," + num(ry(in.result[k]));
          }
          s += "\"/>\n";
        }
        i = j + 1;
      }
    }
  }
  s += "</svg>\n";
  return s;
}

}  // namespace cli
