// The chart of one export call as an SVG picture: the bars as candles
// (red rising, green falling, as Chinese charts draw them) and the call's
// result on top of them: for the trend-line exports a mark with its number
// at every pivot bar they marked, for any other export a line through the
// slots it wrote (on a scale of its own at the right).
#pragma once

#include <string>
#include <vector>

#include "frame/callinfo.h"

namespace cli {

struct PlotInput {
  std::vector<QuoteBar> bars;
  std::vector<float> result;     // one slot per bar
  float untouched = 0;           // the value slots held before the call
  int returned = -1;             // the export's return value
  std::vector<float> series;     // argument 1 when it was a series, else empty
  std::string title;             // export name and arguments
  bool intraday = false;         // bar times carry a clock time
};

// Trend-line exports mark pivots; every other export is drawn as a line.
bool marks_pivots(const std::string& export_name);

// Geometry shared by the drawing and its checks: the centre x of bar i.
struct PlotLayout {
  int count = 0;
  double left = 70, top = 50, width = 0, height = 360;
  double step() const { return count > 0 ? width / count : 0; }
  double bar_x(int i) const { return left + (i + 0.5) * step(); }
};
PlotLayout plot_layout(int count);

// The SVG document (UTF-8). Candles are <g class="candle" data-bar="i">,
// marks <circle class="mark" data-bar="i"> with <text class="mark-label"
// data-bar="i">, the series line <polyline class="result-line">.
std::string plot_svg(const PlotInput& in, bool pivot_marks);

}  // namespace cli
