// The trading files of the whole-market sweeps: an account file and a trade
// log over the sweep's securities. Plain C++: builds natively too.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "frame/civil.h"
#include "frame/testing/sweep_data.h"
#include "trading/tests/account_fixture.h"

namespace th {

constexpr int kSweepAccountEntries = 2000;

// An account file of 2,000 entries over 500 securities of the sweep (every
// tenth), 4 each, in time order from first_day on, kinds 2 and 3 by turns.
inline std::string sweep_account_file(int64_t first_day) {
  std::vector<std::string> entries;
  for (int i = 0; i < kSweepAccountEntries; ++i)
    entries.push_back(account_fixture::entry(sweep_code((i * 37) % 500 * 10).c_str(), 2 + (i & 1),
                                             first_day + 86400LL * (i * 240 / kSweepAccountEntries) + 7200,
                                             10 + i % 7, 1000 + i, 0.001));
  return account_fixture::account(entries);
}

constexpr int kSweepTradeLogLines = 20000;

// A trade log of 20,000 deals over all 5,000 securities of the sweep, 4
// each, on the first 240 of the 250 days from first_day (UTC dates, local
// clock 10:00 to 14:59), the four actions by turns, CR LF line ends; a few
// lines of a code that holds another (the sweep's code and one more digit).
inline std::string sweep_trade_log(int64_t first_day) {
  static const char* const kActions[] = {"开多", "平多", "开空", "平空"};
  std::string s = "时间,操作,价格,数量,代码\r\n";
  char line[128];
  for (int i = 0; i < kSweepTradeLogLines; ++i) {
    const vx::CivilDate date = vx::civil_from_days(first_day / 86400 + i * 240LL / kSweepTradeLogLines);
    std::string code = sweep_code((i * 7919) % kSweepSecurities);
    if (i % 997 == 0) code += "9";
    std::snprintf(line, sizeof line, "%04d-%02d-%02d %02d:%02d,%s,%d.%d,%d,%s\r\n",
                  static_cast<int>(date.year), date.month, date.day, 10 + i % 5,
                  i % 60, kActions[i % 4], 10 + i % 50, i % 10, 100 + i % 900, code.c_str());
    s += line;
  }
  return s;
}

}  // namespace th
