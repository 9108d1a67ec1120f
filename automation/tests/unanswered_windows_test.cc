// The window exports against windows that do not answer: a second program
// whose window thread stopped taking messages, a list that answers slowly,
// and windows of this program whose thread waits for the call to end (a
// host that runs the formula on another thread). Every call gives up within
// the message and call waits, returns -1 and logs one line.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "automation/tests/window_fixture.h"
#include "automation/tests/window_play.h"
#include "host/testing/test_folder.h"

namespace {

using play::Row;

// Below it, a call waited for one message and gave up; the message wait is
// 2 s, the rest is slack for a loaded machine.
constexpr DWORD kOneMessageWaitMs = 3500;

struct HungCase {
  const char* name;
  const char* line;
};

const HungCase kHungCases[] = {
    {"_get_alarm_data@4", "get_alarm_data 预警窗口未响应"},
    {"_GetSmartMsg@4", "GetSmartMsg 短线精灵未响应"},
    {"_AlarmOnOff@4", "AlarmOnOff 预警窗口未响应"},
    {"_TDX@4", "TDX 交易软件未响应"},
    {"_TDXTrade@4", "TDXTrade 交易软件未响应"},
};

class Unanswered : public play::WindowTest {
 protected:
  void SetUp() override {
    play::WindowTest::SetUp();
    th::write_ini("[路径]\n通达信=" + th::host_path("tdx") + "\n");
    th::write_file("tdx\\connect.cfg", "[OTHER]\nTitleName=通达信网上交易\n");
  }

  // Calls each export on a thread of its own, all at once, and checks that
  // each gave up within one message wait with its line, and that the log
  // holds nothing else.
  template <size_t N>
  void expect_each_gives_up(const HungCase (&cases)[N], bool pump) {
    int ret[N];
    DWORD took[N];
    auto body = [&](int i) {
      DWORD t0 = GetTickCount();
      ret[i] = call(cases[i].name, "600001");
      took[i] = GetTickCount() - t0;
    };
    if (pump) {
      play::run_threads(static_cast<int>(N), body);
    } else {
      // This thread takes no message until the calls end.
      std::vector<std::thread> threads;
      for (size_t i = 0; i < N; ++i) threads.emplace_back(body, static_cast<int>(i));
      for (std::thread& t : threads) t.join();
    }
    for (size_t i = 0; i < N; ++i) {
      EXPECT_EQ(ret[i], -1) << cases[i].name;
      EXPECT_LT(took[i], kOneMessageWaitMs) << cases[i].name;
      EXPECT_EQ(logged(cases[i].line), 1u) << cases[i].name;
    }
    EXPECT_EQ(th::log_entries().size(), N);
  }
};

TEST_F(Unanswered, EveryWindowExportGivesUpOnAHungProgram) {
  play::Scene every;
  every.every_window = true;
  play::Player hung(own_exe(), "预警 - 条件预警", {{"600000", "突破", "03-15 10:30", "1"}}, every);
  ASSERT_TRUE(hung.ready());
  hung.hang();
  expect_each_gives_up(kHungCases, true);
  EXPECT_TRUE(block("突破").empty());
}

TEST_F(Unanswered, ACallWaitsNoLongerThanFiveSecondsInAll) {
  // Each row's text comes 1.2 s after it was asked for: four rows are read,
  // the fifth would end past the call's 5 s.
  std::vector<Row> rows;
  for (int i = 0; i < 6; ++i) rows.push_back({"60000" + std::to_string(i), "", "", ""});
  play::Scene slow;
  slow.every_window = true;
  slow.slow_text_ms = 1200;
  play::Player player(own_exe(), "预警 - 条件预警", rows, slow);
  ASSERT_TRUE(player.ready());
  DWORD t0 = GetTickCount();
  EXPECT_EQ(call("_GetSmartMsg@4", "600000"), -1);
  DWORD took = GetTickCount() - t0;
  EXPECT_GE(took, 4900u);
  EXPECT_LT(took, 6500u);
  EXPECT_EQ(th::log_entries(), (std::vector<std::string>{"600000,", "600001,", "600002,", "600003,",
                                                         "GetSmartMsg 短线精灵未响应"}));
}

TEST_F(Unanswered, WindowsOfThisProgramWhoseThreadWaitsForTheCall) {
  // The host's own windows, on a thread that waits for the formula's call
  // to end: a message the call waited for without bound would never come.
  play::make_alert_window("预警 - 条件预警", {{"600000", "突破", "03-15 10:30", "1"}});
  play::make_genie_window({{"600000", "", "", ""}});
  play::make_tdx_order_window();
  play::make_tdx_client();
  expect_each_gives_up(kHungCases, false);
  // The messages that timed out reach the windows now, and write into
  // buffers that were left to them.
  play::pump_messages();
  EXPECT_TRUE(block("突破").empty());
}

}  // namespace
