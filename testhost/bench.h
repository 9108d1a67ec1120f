// Small helpers the benchmark programs share.
#pragma once

#include <string>
#include <vector>

namespace th {

// A monotonic clock in microseconds (QueryPerformanceCounter).
double now_us();

// The median of the values (the upper one of the middle two).
double median(std::vector<double> values);

// The code of the i-th security of a whole-market sweep: "600000" + i, six
// digits.
std::string sweep_code(int i);

}  // namespace th
