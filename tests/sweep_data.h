// The files of the whole-market sweeps, shared by the benchmarks and by the
// test that checks that kept copies answer as reading the files would.
// Plain C++: builds natively too.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "automation/tests/alert_fixture.h"
#include "frame/civil.h"
#include "trading/tests/account_fixture.h"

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

constexpr int kSweepAlertRecords = 4000;

// An alert file of 10 kinds and 4,000 records over 1,000 securities of the
// sweep (every fifth), spread over the trading day of first_bar (the time
// of the day's first minute bar).
inline std::string sweep_alert_file(int32_t first_bar) {
  std::vector<std::string> kinds;
  for (int k = 0; k < 10; ++k) kinds.push_back("预警类型" + std::to_string(k));
  std::vector<vxt::AlertRec> recs;
  for (int i = 0; i < kSweepAlertRecords; ++i) {
    int32_t t = first_bar - 480 * 60 + (i * 7 % 330) * 60;
    recs.push_back({"SH" + sweep_code((i * 37) % 1000 * 5), t, kinds[i % 11 == 10 ? 0 : i % 10]});
  }
  return vxt::alert_file(kinds, recs);
}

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
