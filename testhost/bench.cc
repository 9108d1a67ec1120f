/*
 * Reads the performance counter, picks medians and builds security codes for timing loops; the
 * functions share no state.
 */
#include "testhost/bench.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

namespace th {

double now_us() {
  // Queried once, on the first call, as the counter's frequency stays fixed while the system runs.
  static const LARGE_INTEGER freq = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER c;
  QueryPerformanceCounter(&c);
  return static_cast<double>(c.QuadPart) * 1e6 / static_cast<double>(freq.QuadPart);
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::string sweep_code(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%06d", 600000 + i);
  return buf;
}

}  // namespace th
