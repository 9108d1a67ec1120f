// The whole-market sweeps of the benchmarks and of the test that checks that
// kept copies answer as reading the files would: the securities, the days,
// the stock information files. The files of each subsystem's sweeps are
// beside its test fixtures (trading/tests/trading_sweep.h,
// automation/tests/alert_sweep.h). Plain C++: builds natively too.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace th {

// The code of the i-th security of a whole-market sweep: "600000" + i, six
// digits.
inline std::string sweep_code(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%06d", 600000 + i);
  return buf;
}

// The securities of a sweep, and the day bars of each call.
constexpr int kSweepSecurities = 5000;
constexpr int kSweepDays = 250;

// A stock information file of `count` records with the codes first_code,
// first_code + 1, ... (six digits) and label bytes 0, 1, 2, ...
inline std::string sweep_stkinfo(long first_record, size_t record_size, int count, int first_code) {
  std::string s(static_cast<size_t>(first_record), '\0');
  std::memcpy(&s[8], &count, 4);
  std::string rec(record_size, '\x20');
  for (int i = 0; i < count; ++i) {
    char code[16];
    std::snprintf(code, sizeof code, "%06d", first_code + i);
    std::memset(&rec[0], 0, 16);
    std::memcpy(&rec[0], code, std::strlen(code) + 1);
    rec[271] = static_cast<char>(i % 256);
    s += rec;
  }
  return s;
}

}  // namespace th
