// Deal: replays a trade log onto the bars of the current security.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/callinfo.h"
#include "trading/trade_log.h"

namespace vx {

// Writes a deal of value v at its bar, bars from s on; when is the deal's
// bar time (deal_time). On day, week and month bars the deal's date
// decides: the first bar whose day (its time cut to a whole day) is on or
// after that date, so a deal on a day without a bar goes to the next bar.
// On other bars its time does: the first bar at or after it whose
// successor, if any, is still after it. A deal on or after the last bar (by
// the same measure) goes on the last bar, and that is logged; so is a deal
// that no bar takes.
void place_deal(tagCALCINFO* ci, int s, int64_t when, float v);

// One line piece of the trade log (after the header) in the given mode,
// bars from s on (a negative s counts from bar 0; no bars, no deal). A line
// of this security whose date cannot be read is logged with its text and
// skipped.
void deal_line(tagCALCINFO* ci, int mode, int s, const char* line, size_t len);

int Deal_impl(tagCALCINFO* ci);

}  // namespace vx
