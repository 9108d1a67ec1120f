// The custom data files of the whole-market sweeps (readdata_bench and the
// agreement test). Plain C++: builds natively too.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "frame/testing/sweep_data.h"

namespace th {

// A custom data file of the i-th security: `records` daily records whose
// last 250 days are the sweep's days from first_day on, values 1, 2, 3, ...
// with every 97th a stored 0 (no value), and for every tenth security
// (i % 10 == 3) one early record moved to the end, out of day order.
inline std::string sweep_data_file(int records, int64_t first_day, int i) {
  std::vector<std::pair<int32_t, float>> r;
  const int64_t from = first_day - 86400LL * (records - kSweepDays);
  for (int k = 0; k < records; ++k)
    r.push_back({static_cast<int32_t>(from + 86400LL * k), k % 97 == 0 ? 0.0f : 1.0f + k});
  if (i % 10 == 3 && records > 1) {
    std::pair<int32_t, float> early = r[records / 2];
    r.erase(r.begin() + records / 2);
    r.push_back(early);
  }
  std::string out(r.size() * 8, '\0');
  for (size_t k = 0; k < r.size(); ++k) {
    std::memcpy(&out[k * 8], &r[k].first, 4);
    std::memcpy(&out[k * 8 + 4], &r[k].second, 4);
  }
  return out;
}

constexpr int kSweepFloats = 4000;

// A numbered data file of 4,000 floats, 0.5, 1.5, 2.5, ...
inline std::string sweep_numbered_file() {
  std::string out(kSweepFloats * 4, '\0');
  for (int k = 0; k < kSweepFloats; ++k) {
    float v = 0.5f + k;
    std::memcpy(&out[k * 4], &v, 4);
  }
  return out;
}

}  // namespace th
