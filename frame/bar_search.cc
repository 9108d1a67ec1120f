#include "frame/bar_search.h"

namespace vx {

int find_bar_by_time(const QuoteBar* b, int count, int64_t t, int lo, int hi) {
  if (lo < 0 || lo > hi || hi >= count) return -1;
  if (b[lo].time == t) return lo;
  if (b[hi].time == t) return hi;
  if (b[lo].time > t) return lo;
  if (b[hi].time < t) return -1;
  // Now bar lo is before t and bar hi after it: the answer, the first bar at
  // or after t, lies in (lo, hi]. Halve keeping bar a before t and bar z at
  // or after it, so every path ends on the same bar.
  int a = lo, z = hi;
  while (z - a > 1) {
    int mid = a + (z - a) / 2;
    if (b[mid].time < t)
      a = mid;
    else
      z = mid;
  }
  return z;
}

}  // namespace vx
