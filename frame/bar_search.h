// The one search of the bars by time, for the exports that place a time on
// the host's bars (Trade's entries, readdata's records).
#pragma once

#include <cstdint>

#include "frame/callinfo.h"

namespace vx {

// The bar of time t among bars lo..hi of bars[0..count) (bar times
// ascending): the bar of exactly that time; lo when t is before bar lo; the
// first bar after t when t falls between two bars; -1 when t is after bar
// hi, or when lo..hi is not a range of the bars.
int find_bar_by_time(const QuoteBar* bars, int count, int64_t t, int lo, int hi);

// The same among the bars of a call record.
inline int FindBarByTime(const tagCALCINFO* ci, int64_t t, int lo, int hi) {
  return find_bar_by_time(ci->data, ci->count, t, lo, hi);
}

}  // namespace vx
