// The clock rules of systime, minutes and SumSec, as plain functions.
#pragma once

#include "frame/callinfo.h"

namespace vx {

// hour * 10000 + minute * 100 + second: 14:05:09 gives 140509.
float systime_value(int hour, int minute, int second);

// The minute of the trading day for a time of the exchange's clock: 0 up to 09:24, 5 in
// the call auction, 6 to 125 in the morning session, 185 over the lunch
// break, 215 at 12:59, 126 to 245 in the afternoon, 245 after the close.
float trading_minute(int hour, int minute);

// SumSec on a call record: the trailing sum of argument 1 over the bars of
// the last window seconds. Returns param1_start, or -1 when the call is
// refused (not a tick series, an argument missing, or argument 1 a single
// number, which has no bars to sum).
int sum_sec(tagCALCINFO* ci);

}  // namespace vx
