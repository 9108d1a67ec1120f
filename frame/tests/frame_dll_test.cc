// The clock and marker exports through VORNEX.dll's export table.
#include <windows.h>

#include <gtest/gtest.h>

#include <ctime>

#include "frame/exchange_time.h"
#include "host/call.h"
#include "host/testing/test_folder.h"
#include "host/plugin.h"

namespace {

using th::Call;
using th::kUntouched;

class Frame : public th::HostTest {
 protected:
  th::Plugin dll{th::vornex_path()};
  int call(const char* name, Call& c) { return dll.call(name, c.record()); }
};

// The program runs in several time zones (TZ=CST-8, UTC0, EST5EDT): systime
// follows the machine's clock, minutes the exchange's (UTC + 8 hours).
TEST_F(Frame, SystimeFollowsTheMachinesClockMinutesTheExchanges) {
  Call c(th::daily_bars(th::utc(2024, 1, 2), {10, 11, 12}));
  // Retry when the second turns over between the reading and the call.
  for (int tries = 0; tries < 5; ++tries) {
    SYSTEMTIME before, after;
    GetLocalTime(&before);
    const vx::CivilTime exchange = vx::bar_time_fields(vx::bar_time_of_moment(std::time(nullptr)));
    int r1 = call("_systime@4", c);
    float sys = c.result()[2];
    int r2 = call("_minutes@4", c);
    float min = c.result()[2];
    GetLocalTime(&after);
    if (before.wSecond != after.wSecond || exchange.second != before.wSecond) continue;
    EXPECT_EQ(r1, 2);
    EXPECT_EQ(r2, 2);
    EXPECT_EQ(sys, before.wHour * 10000 + before.wMinute * 100 + before.wSecond);
    int m = exchange.hour * 60 + exchange.minute - 564;
    if (m < 0) m = 0;
    if (m > 0 && m < 5) m = 5;
    if (m > 125 && m < 215) m = 185;
    if (m > 215) m -= 90;
    if (m > 245) m = 245;
    EXPECT_EQ(min, m);
    EXPECT_EQ(c.result()[0], kUntouched);
    EXPECT_EQ(c.result()[1], kUntouched);
    return;
  }
  FAIL() << "the clock never held still";
}

TEST_F(Frame, SingleValueExportsWithNoBarsWriteNothing) {
  Call c;
  c.bars({});
  for (const char* name : {"_systime@4", "_minutes@4", "_is_main_dzh@4", "_is_HK_dzh@4"})
    EXPECT_EQ(call(name, c), -1) << name;
}

TEST_F(Frame, MarkersAreFilesOrFoldersInTheHostFolder) {
  Call c(th::daily_bars(th::utc(2024, 1, 2), {10, 11}));
  EXPECT_EQ(call("_is_main_dzh@4", c), 1);
  EXPECT_EQ(c.result()[1], 0.0f);
  EXPECT_EQ(call("_is_HK_dzh@4", c), 1);
  EXPECT_EQ(c.result()[1], 0.0f);
  th::make_dirs("主程序.txt");  // a folder of that name counts
  th::write_file("港股通.txt", "");
  EXPECT_EQ(call("_is_main_dzh@4", c), 1);
  EXPECT_EQ(c.result()[1], 1.0f);
  EXPECT_EQ(call("_is_HK_dzh@4", c), 1);
  EXPECT_EQ(c.result()[1], 1.0f);
  EXPECT_EQ(c.result()[0], kUntouched);
}

TEST_F(Frame, MsgDoesNothing) {
  Call c(th::daily_bars(th::utc(2024, 1, 2), {10, 11}));
  EXPECT_EQ(call("?msg@@YGHPAUtagCALCINFO@@@Z", c), 0);
  EXPECT_EQ(c.result()[0], kUntouched);
  EXPECT_EQ(c.result()[1], kUntouched);
}

struct SumCase {
  const char* what;
  int step;
  float window;
  int start;
  std::vector<float> want;  // from slot start on
};

class SumSec : public Frame, public ::testing::WithParamInterface<SumCase> {};

TEST_P(SumSec, TrailingSums) {
  const SumCase& k = GetParam();
  std::vector<float> v = {1, 2, 4, 8, 16, 32, 64};
  Call c(th::spaced_bars(th::utc(2024, 1, 2, 9, 30), k.step, v));
  c.period(2).series(v, k.start).arg2(k.window);
  ASSERT_EQ(call("_SumSec@4", c), k.start);
  for (int i = 0; i < k.start; ++i) EXPECT_EQ(c.result()[i], kUntouched);
  for (size_t i = 0; i < k.want.size(); ++i)
    EXPECT_EQ(c.result()[k.start + i], k.want[i]) << k.what << " slot " << k.start + i;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SumSec,
    ::testing::Values(
        // 3 s apart, window 10: the bar and the three before it
        SumCase{"window10", 3, 10, 0, {0, 2, 6, 14, 30, 60, 120}},
        // window 0 or negative: each bar alone, 0 at the start
        SumCase{"window0", 3, 0, 0, {0, 2, 4, 8, 16, 32, 64}},
        SumCase{"negative", 3, -5, 2, {0, 8, 16, 32, 64}},
        // window above 300 acts as 300: 100 s apart, 600 -> the bar and two before
        SumCase{"capped", 100, 600, 0, {0, 2, 6, 14, 28, 56, 112}},
        SumCase{"start3", 3, 10, 3, {0, 16, 48, 112}}));

TEST_F(Frame, SumSecRefusals) {
  std::vector<float> v = {1, 2, 3};
  Call c(th::spaced_bars(th::utc(2024, 1, 2), 3, v));
  c.period(8).series(v).arg2(10);
  EXPECT_EQ(call("_SumSec@4", c), -1);  // daily bars
  c.period(2).no_arg2();
  EXPECT_EQ(call("_SumSec@4", c), -1);
  c.arg2(10).no_arg1();
  EXPECT_EQ(call("_SumSec@4", c), -1);
  c.number(5);  // a single number has no bars to sum
  EXPECT_EQ(call("_SumSec@4", c), -1);
  for (float r : c.result()) EXPECT_EQ(r, kUntouched);
}

}  // namespace
