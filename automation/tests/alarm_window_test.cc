// get_alarm_data on alert windows of this program, of a second copy of it
// and of another program: new rows become block entries and data series.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>

#include "automation/tests/window_fixture.h"
#include "automation/tests/window_play.h"
#include "frame/exchange_time.h"
#include "host/call.h"
#include "host/testing/test_folder.h"
#include "host/plugin.h"

namespace {

using play::Row;

class AlarmData : public play::WindowTest {
 protected:
  // One call for a security; every call here is for another one.
  int pass(const char* code = nullptr) {
    char own[16];
    if (!code) {
      std::snprintf(own, sizeof own, "6%05d", ++serial_);
      code = own;
    }
    th::Call c(th::daily_bars(th::utc(2024, 1, 2), {10, 11}));
    c.code(code);
    int r = dll.call("_get_alarm_data@4", c.record());
    for (float v : c.result()) EXPECT_EQ(v, th::kUntouched);
    return r;
  }

  // The stored day of an alert on MM-DD of the exchange's current year:
  // its Beijing date, whatever the hour and the machine's zone.
  static int32_t day_of(int month, int mday) {
    const int64_t year = vx::bar_time_fields(vx::bar_time_of_moment(time(nullptr))).year;
    return static_cast<int32_t>(vx::bar_time_from_fields(year, month, mday));
  }

  std::vector<std::string> logs() { return th::log_entries(); }

  std::string copy_as_other_program() {
    CreateDirectoryA(th::host_path("other").c_str(), nullptr);
    std::string other = th::host_path("other\\other_program.exe");
    EXPECT_TRUE(CopyFileA((th::exe_folder() + "automation_dll_test.exe").c_str(), other.c_str(), FALSE));
    return other;
  }

  // Puts a window of process pid with that title first in Z order.
  static void raise_window_of(DWORD pid, const char* title) {
    for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
      DWORD p = 0;
      GetWindowThreadProcessId(w, &p);
      if (p == pid && play::text_of(w).find(title) != std::string::npos) {
        SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return;
      }
    }
    ADD_FAILURE() << "no window of process " << pid;
  }

  int serial_ = 0;
};

TEST_F(AlarmData, NewAlertsGoIntoBlocksAndDataSeriesOncePerCode) {
  play::make_alert_window("预警 - 条件预警", {{"600000浦发", "突破", "03-15 10:30", "10.5"},
                                              {"000001", "放量", "03-15 10:31", "8.25元"},
                                              {"600000", "突破", "03-16 11:00", "99"},
                                              {"600000", "放量", "03-16 07:45", "x"}});
  ASSERT_EQ(pass(), 0);
  EXPECT_EQ(block("突破"), (std::vector<std::string>{"SH600000"}));
  EXPECT_EQ(block("放量"), (std::vector<std::string>{"SZ000001", "SH600000"}));
  // Each new alert goes to the front of watch list 8.
  EXPECT_EQ(block("自选股8"), (std::vector<std::string>{"SZ000001", "SH600000"}));
  auto price = series("预警价格_突破", "SH600000");
  ASSERT_EQ(price.size(), 1u);  // the second 突破 alert of 600000 wrote nothing
  EXPECT_EQ(price[0].day, day_of(3, 15));
  EXPECT_EQ(price[0].value, 103000.0f);  // the alert's time of day as hhmmss
  auto when = series("预警时间_突破", "SH600000");
  ASSERT_EQ(when.size(), 1u);
  EXPECT_EQ(when[0].value, 10.5f);
  EXPECT_EQ(series("预警时间_放量", "SZ000001")[0].value, 8.25f);
  auto late = series("预警价格_放量", "SH600000");
  ASSERT_EQ(late.size(), 1u);
  EXPECT_EQ(late[0].day, day_of(3, 16));  // before 08:00 Beijing: still its own day
  EXPECT_EQ(late[0].value, 74500.0f);
  EXPECT_EQ(series("预警时间_放量", "SH600000")[0].value, 0.0f);  // no number in "x"
  // One line per new alert: its last cell and a comma.
  EXPECT_EQ(logs(), (std::vector<std::string>{"10.5,", "8.25元,", "x,"}));
}

TEST_F(AlarmData, ActsOncePerChangeOfSecurity) {
  EXPECT_EQ(pass("600000"), -1);
  EXPECT_EQ(logs(), (std::vector<std::string>{"没找到窗口句柄"}));
  play::make_alert_window("预警 - 条件预警", {{"600000", "突破", "03-15 10:30", "1"}});
  EXPECT_EQ(pass("600000"), -1);  // the same security: not even a search
  EXPECT_EQ(logs().size(), 1u);
  EXPECT_TRUE(block("突破").empty());
  EXPECT_EQ(pass("600001"), 0);
  EXPECT_EQ(block("突破"), (std::vector<std::string>{"SH600000"}));
}

TEST_F(AlarmData, ReadsTheRowsAddedSinceTheLastPass) {
  play::AlertWindow a = play::make_alert_window(
      "预警 - 条件预警", {{"600001", "突破", "03-15 10:30", "1"}, {"600002", "突破", "03-15 10:31", "2"}});
  ASSERT_EQ(pass(), 0);
  EXPECT_EQ(block("突破"), (std::vector<std::string>{"SH600001", "SH600002"}));
  ASSERT_EQ(pass(), 0);  // nothing new
  EXPECT_EQ(logs().size(), 2u);
  // Rows the host adds are read from where the last pass stopped: the first
  // two rows are not read again, even after their securities left the block.
  th::remove_path("userdata\\block\\突破.BLK");
  play::add_rows(a.list, {{"600003", "突破", "03-15 10:32", "3"}, {"600004", "突破", "03-15 10:33", "4"}});
  ASSERT_EQ(pass(), 0);
  EXPECT_EQ(block("突破"), (std::vector<std::string>{"SH600003", "SH600004"}));
  // The host cleared its list and fired one alert: a shorter list is a new
  // list, read from its first row.
  play::clear_rows(a.list);
  play::add_rows(a.list, {{"600005", "突破", "03-15 10:34", "5"}});
  ASSERT_EQ(pass(), 0);
  EXPECT_EQ(block("突破"), (std::vector<std::string>{"SH600003", "SH600004", "SH600005"}));
  play::add_rows(a.list, {{"600006", "突破", "03-15 10:35", "6"}});
  ASSERT_EQ(pass(), 0);
  EXPECT_EQ(block("突破").back(), "SH600006");
  EXPECT_EQ(logs(), (std::vector<std::string>{"1,", "2,", "3,", "4,", "5,", "6,"}));
}

TEST_F(AlarmData, AnotherProgramsAlertWindowIsNeverTaken) {
  std::string other = copy_as_other_program();
  play::Player foreign(other, "预警 - 条件预警", {{"000002", "突破", "03-15 10:30", "1"}});
  ASSERT_TRUE(foreign.ready());
  EXPECT_EQ(pass(), -1);
  EXPECT_EQ(logs(), (std::vector<std::string>{"没找到窗口句柄"}));
  play::make_alert_window("预警 - 条件预警", {{"600009", "突破", "03-15 10:30", "9"}});
  raise_window_of(foreign.pid(), "预警 -");
  ASSERT_EQ(pass(), 0);
  EXPECT_EQ(block("突破"), (std::vector<std::string>{"SH600009"}));
}

TEST_F(AlarmData, ASecondCopyOfTheHostProgramIsTaken) {
  // The list lives in the other process: its cells are read through memory
  // reserved in that process.
  play::Player copy(own_exe(), "预警 - 条件预警",
                    {{"600010", "突破", "03-15 10:30", "10.5"}, {"00700", "放量", "03-15 10:31", "3"}});
  ASSERT_TRUE(copy.ready());
  ASSERT_EQ(pass(), 0);
  EXPECT_EQ(block("突破"), (std::vector<std::string>{"SH600010"}));
  EXPECT_EQ(block("放量"), (std::vector<std::string>{"HK00700"}));
  EXPECT_EQ(series("预警时间_突破", "SH600010")[0].value, 10.5f);
  auto price = series("预警价格_放量", "HK00700");
  ASSERT_EQ(price.size(), 1u);
  EXPECT_EQ(price[0].value, 103100.0f);
  EXPECT_EQ(logs(), (std::vector<std::string>{"10.5,", "3,"}));
}

TEST_F(AlarmData, CachedWindowReusedUntilItsTitleChanges) {
  play::AlertWindow first = play::make_alert_window("预警 - 一", {{"600001", "突破", "03-15 10:30", "1"}});
  ASSERT_EQ(pass(), 0);
  // A second alert window on top; the one found before is still used.
  play::AlertWindow second = play::make_alert_window(
      "预警 - 二", {{"600101", "突破", "03-15 10:30", "1"}, {"600102", "突破", "03-15 10:30", "1"},
                   {"600103", "突破", "03-15 10:30", "1"}});
  SetWindowPos(second.window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  play::add_rows(first.list, {{"600002", "突破", "03-15 10:31", "2"}});
  ASSERT_EQ(pass(), 0);
  EXPECT_EQ(block("突破"), (std::vector<std::string>{"SH600001", "SH600002"}));
  // Once its title no longer says it is the alert window, a new search
  // finds the other one; the rows taken so far count there too.
  SetWindowTextA(first.window, "已关闭");
  ASSERT_EQ(pass(), 0);
  EXPECT_EQ(block("突破"), (std::vector<std::string>{"SH600001", "SH600002", "SH600103"}));
}

TEST_F(AlarmData, NamesThatWouldLeaveTheirFolderAreSkipped) {
  play::make_alert_window("预警 - 条件预警", {{"600001", "..\\..\\x", "03-15 10:30", "1"},
                                              {"600002", "a/b", "03-15 10:30", "1"},
                                              {"600003", "C:x", "03-15 10:30", "1"},
                                              {"600004", "", "03-15 10:30", "1"},
                                              {"..\\a", "突破", "03-15 10:30", "1"},
                                              {"600005", "abcdefghijklmnopqrstuvwxy", "03-15 10:30", "7"}});
  ASSERT_EQ(pass(), 0);
  auto e = logs();
  ASSERT_EQ(e.size(), 6u);
  EXPECT_EQ(e[0], "get_alarm_data 名称不可用,跳过: ..\\..\\x");
  EXPECT_EQ(e[4], "get_alarm_data 名称不可用,跳过: ..\\a");
  EXPECT_EQ(e[5], "7,");
  // Only the last row wrote anything, under its kind cut to 19 bytes.
  EXPECT_EQ(block("abcdefghijklmnopqrs"), (std::vector<std::string>{"SH600005"}));
  EXPECT_EQ(series("预警时间_abcdefghijklmnopqrs", "SH600005")[0].value, 7.0f);
  EXPECT_FALSE(th::exists("x.BLK"));
  EXPECT_FALSE(th::exists("userdata\\x.BLK"));
  EXPECT_FALSE(th::exists("userdata\\block\\a"));
  EXPECT_EQ(block("突破").size(), 0u);
}

}  // namespace
