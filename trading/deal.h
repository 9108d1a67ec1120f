// Deal: replays a trade log onto the bars of the current security.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/callinfo.h"

namespace vx {

// Writes a deal of time t and value v at its bar, bars from s on: the last
// bar when t is at or after it, else the first bar from s at or after t.
// Logs both the late deal and the deal that no bar takes.
void place_deal(tagCALCINFO* ci, int s, int64_t t, float v);

// One line piece of the trade log (after the header) in the given mode,
// bars from s on (a negative s counts from bar 0; no bars, no deal).
void deal_line(tagCALCINFO* ci, int mode, int s, const char* line, size_t len);

int Deal_impl(tagCALCINFO* ci);

}  // namespace vx
