// The alert file of the whole-market sweeps. Plain C++: builds natively too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "automation/tests/alert_fixture.h"
#include "frame/testing/sweep_data.h"

namespace th {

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

}  // namespace th
