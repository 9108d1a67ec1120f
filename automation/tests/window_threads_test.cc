// The window exports called from several threads at once, as a host that
// evaluates a chart and a screening side by side calls them, on windows of
// this thread (which takes their messages meanwhile): the remembered codes,
// the cached windows and the count of alert rows read stay whole.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "automation/tests/window_fixture.h"
#include "automation/tests/window_play.h"
#include "host/testing/test_folder.h"

namespace {

using play::Row;

constexpr int kThreads = 8;

class WindowThreads : public play::WindowTest {
 protected:
  // Every thread calls the export for the same code at once, round after
  // round with a new code: in each round exactly one call acts.
  void expect_one_call_per_code(const char* name, HWND field) {
    for (int round = 0; round < 10; ++round) {
      std::string code = "0000" + std::to_string(10 + round);
      std::atomic<int> acted{0}, refused{0};
      play::run_threads(kThreads, [&](int) { (call(name, code) == 0 ? acted : refused)++; });
      EXPECT_EQ(acted.load(), 1) << name << " " << code;
      EXPECT_EQ(refused.load(), kThreads - 1) << name << " " << code;
      EXPECT_EQ(play::text_of(field), code) << name;
    }
  }
};

TEST_F(WindowThreads, TdxActsOncePerCodeWhateverTheThreads) {
  play::TdxOrderWindow order = play::make_tdx_order_window();
  expect_one_call_per_code("_TDX@4", order.field);
  EXPECT_TRUE(th::log_entries().empty());
}

TEST_F(WindowThreads, TdxTradeKeepsItsCachedControlWholeAcrossModesAndThreads) {
  th::write_ini("[路径]\n通达信=" + th::host_path("tdx") + "\n");
  th::write_file("tdx\\connect.cfg", "[OTHER]\nTitleName=通达信网上交易\n");
  play::TdxClient client = play::make_tdx_client();
  // A new code at every call, the mode changing from call to call: the
  // control cached by one call is replaced by another's while it runs.
  std::atomic<int> failed{0};
  play::run_threads(kThreads, [&](int t) {
    for (int k = 0; k < 12; ++k) {
      th::Call c(th::daily_bars(th::utc(2024, 1, 2), {10, 11}));
      c.code(std::to_string(600000 + t * 100 + k)).number(1).arg2(1).arg3((t + k) % 2 ? 1.0f : 0.0f);
      if (dll.call("_TDXTrade@4", c.record()) != 0) ++failed;
    }
  });
  EXPECT_EQ(failed.load(), 0);
  EXPECT_TRUE(th::log_entries().empty());
  expect_one_call_per_code("_TDXTrade@4", client.buy_field);
}

TEST_F(WindowThreads, GetAlarmDataReadsEveryRowOnceWhileThreadsCallIt) {
  // Rows arrive while the threads call, each thread for securities of its
  // own; a last call reads what arrived after them.
  const int kRows = 40;
  std::vector<Row> rows;
  for (int i = 0; i < kRows; ++i)
    rows.push_back({std::to_string(600100 + i), "突破", "03-15 10:30", std::to_string(i + 1)});
  play::AlertWindow alert = play::make_alert_window("预警 - 条件预警", {});
  int added = 0;
  play::run_threads(
      kThreads,
      [&](int t) {
        for (int k = 0; k < 25; ++k) call("_get_alarm_data@4", std::to_string(300000 + t * 100 + k));
      },
      [&] {
        if (added < kRows) play::add_rows(alert.list, {rows[added++]});
      });
  while (added < kRows) play::add_rows(alert.list, {rows[added++]});
  ASSERT_EQ(call("_get_alarm_data@4", "000001"), 0);

  std::vector<std::string> codes, lines;
  for (const Row& r : rows) {
    codes.push_back("SH" + r.code);
    lines.push_back(r.value + ",");
    EXPECT_EQ(series("预警时间_突破", "SH" + r.code).size(), 1u) << r.code;
  }
  EXPECT_EQ(block("突破"), codes);
  EXPECT_EQ(th::log_entries(), lines);
}

}  // namespace
