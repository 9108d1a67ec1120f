// The chart of one export call as an SVG picture: the bars as candles
// (red rising, green falling, as Chinese charts draw them) and the call's
// result on top of them: for the trend-line exports a mark with its number
// at every pivot bar they marked (the number above a peak or below a
// trough, clear of the candles), for the trading exports a buy or sell mark
// at every bar with a deal, for any other export a line through the slots
// it wrote: on the price scale when its values lie there, else on a scale
// of its own at the right.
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
  std::string title;             // export name and arguments (UTF-8)
  std::string status;            // the line under the title (UTF-8); "return N" when empty
  std::vector<float> args;       // arguments 1 to 4 as numbers, NaN for a series or none
  bool intraday = false;         // bar times carry a clock time
  int first_bar = 0;             // the call's index of bars[0] (see last_bars)
};

// The last n bars of the call (all of them when n is 0 or not less than
// their number), with their slots of the result and the series; the
// returned index keeps the call's numbering, first_bar says where the
// bars kept begin.
PlotInput last_bars(const PlotInput& in, int n);

// The first slot of in.result that holds a result: the returned index in
// the numbering of the bars kept, 0 when it lies before them or the call
// returned -1.
int first_result(const PlotInput& in);

// readdata writes 0 for a day without a stored value: its zeros are gaps,
// not values.
bool zero_is_no_value(const std::string& export_name);

// Trend-line exports mark pivots.
bool marks_pivots(const std::string& export_name);

enum class PlotStyle {
  kLine,    // a line through the written slots
  kPivots,  // Tline, TlineAll, TlineNear, TlineLow
  kTrades,  // Trade, TradeTime, Deal
};
PlotStyle plot_style(const std::string& export_name);

// One deal of a trading export's result: on which side and its label.
struct TradeMark {
  int bar;
  int side;           // +1 buy, -1 sell, 0 not told (Deal's second value)
  std::string label;  // UTF-8: 买 10.5, 开多 10.02, ...; numbers as the log writes them
};
// Each deal read as vx::trade_mark_text reads it (trading/trade_marks.h).
// Slots before the returned index, not written or 0 hold no deal.
std::vector<TradeMark> trade_marks(const std::string& export_name, const PlotInput& in);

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
// data-bar="i">, deals <path class="trade buy|sell|deal" data-bar="i"> with
// <text class="trade-label" data-bar="i">, the series line <polyline
// class="result-line" data-scale="price|right"> (a lone value a <circle
// class="result-point">). data-bar counts the bars drawn. export_name picks
// the deals' sides (kTrades) and whether zeros are gaps (kLine).
std::string plot_svg(const PlotInput& in, PlotStyle style, const std::string& export_name = "");

}  // namespace cli
