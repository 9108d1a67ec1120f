// The automation exports through VORNEX.dll's export table under Wine, on
// real windows that this program creates in the host's and the trading
// client's place, and on the host's alert file.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

#include "automation/tests/alert_fixture.h"
#include "automation/tests/window_play.h"
#include "frame/testing/files.h"
#include "host/call.h"
#include "host/testing/test_folder.h"
#include "host/plugin.h"

namespace {

using play::Row;
using th::Call;

// Each test plays the other side itself: it makes the windows or files an export looks for, calls
// the export by its decorated name, and then reads the windows, files and log.
class Automation : public th::HostTest {
 protected:
  // Runs even when an ASSERT has left the test early. The exports find windows by title, so one
  // left over could be taken in the next test.
  void TearDown() override { play::destroy_all(); }
  int call(const char* name, Call& c) { return dll.call(name, c.record()); }
  // For exports where the security code is what matters; the two daily bars only make the record
  // complete.
  int call_code(const char* name, const char* code) {
    Call c(th::daily_bars(th::utc(2024, 1, 2), {10, 11}));
    c.code(code);
    return call(name, c);
  }
  // Compares whole log entries, so a line with anything before or after the text does not count.
  bool logged(const std::string& text) {
    auto e = th::log_entries();
    return std::find(e.begin(), e.end(), text) != e.end();
  }

  th::Plugin dll{th::vornex_path()};
};

// ---------------------------------------------------------------- alert file

constexpr int32_t kFirstBar = 1704187800;  // 2024-01-02 09:30 as bar time

TEST_F(Automation, AlmtimeAndClearAlarmOnTheHostsAlertFile) {
  std::string head = vxt::alert_head({"突破", "放量"}, 2);
  // The times are the first bar less 480 minutes plus the raw slot. Slot 2 stays 2 and holds the
  // second kind; slot 136 loses the 90 minutes of the midday break, becomes 46 and holds the
  // first.
  std::string bytes = head + vxt::alert_record({"SH600000", kFirstBar - 480 * 60 + 2 * 60, "放量"}) +
                      vxt::alert_record({"SH600000", kFirstBar - 480 * 60 + 136 * 60, "突破"});
  th::write_file("userdata\\self\\ALERT.DAT", bytes);
  Call c(th::spaced_bars(kFirstBar, 60, std::vector<float>(240, 10)));
  c.code("600000").period(1);
  ASSERT_EQ(call("_almtime@4", c), 0);
  for (int i = 0; i < 240; ++i)
    EXPECT_EQ(c.result()[i], i == 2 ? 2 : i == 46 ? 1 : th::kUntouched) << i;

  ASSERT_EQ(call("_ClearAlarm@4", c), 0);
  // Both records are gone and the head is the same byte for byte, so the kinds stay available for
  // later alerts.
  EXPECT_EQ(th::read_file("userdata\\self\\ALERT.DAT"), head);
  EXPECT_TRUE(logged("清除历史告警"));
  EXPECT_TRUE(logged("预警类型个数 2"));
  // A new call with untouched results; the first one still holds the marks of the earlier run.
  Call again(th::spaced_bars(kFirstBar, 60, std::vector<float>(240, 10)));
  again.code("600000").period(1);
  EXPECT_EQ(call("_almtime@4", again), -1);
}

TEST_F(Automation, ClearAlarmOnAFileHeldOpenWithoutSharing) {
  std::string bytes = vxt::alert_file({"a"}, {{"SH600000", 1, "a"}});
  th::write_file("userdata\\self\\ALERT.DAT", bytes);
  // A share mode of 0 makes every other open of the file fail until this handle is closed, even
  // one for reading.
  HANDLE h = CreateFileA(th::host_path("userdata\\self\\ALERT.DAT").c_str(), GENERIC_READ, 0,
                         nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(call_code("_ClearAlarm@4", "600000"), -1);
  EXPECT_TRUE(logged("almtime 不能打开告警文件"));
  // The handle has to be closed before the file is compared, or the test's own read would be
  // refused too.
  CloseHandle(h);
  EXPECT_EQ(th::read_file("userdata\\self\\ALERT.DAT"), bytes);
  EXPECT_EQ(vx::testing::temp_files_in("userdata\\self"), "");
}

// ------------------------------------------------------------- AlarmOnOff

TEST_F(Automation, AlarmOnOffClicksTheButtonOfTheSwitchValue) {
  // The cases point at the handles inside a, so a has to live as long as they do.
  play::AlertWindow a = play::make_alert_window("预警 - 条件预警", {});
  struct Case {
    const char* what;
    bool series;
    float value;
    HWND* target;
  } cases[] = {
      {"series 1.9 starts", true, 1.9f, &a.start},
      {"number -0.4 stops", false, -0.4f, &a.stop},
      {"2 clicks the window itself", false, 2, &a.window},
      {"-1 clicks the window itself", false, -1, &a.window},
  };
  for (const Case& k : cases) {
    // Messages gathered for the case before would otherwise add to the two expected below.
    play::received().clear();
    Call c(th::daily_bars(th::utc(2024, 1, 2), {10, 11, 12}));
    // As a series, the value stands on the last of three bars and the others are 0, so reading any
    // other bar would press stop and not start. The value is cut toward zero: 1.9 becomes 1 and
    // starts, -0.4 becomes 0 and stops.
    if (k.series)
      c.series({0, 0, k.value});
    else
      c.number(k.value);
    ASSERT_EQ(call("_AlarmOnOff@4", c), 0) << k.what;
    auto got = play::clicks();
    // A click is exactly one button-down followed by one button-up, both sent to the same window.
    ASSERT_EQ(got.size(), 2u) << k.what;
    EXPECT_EQ(got[0].hwnd, *k.target) << k.what;
    EXPECT_EQ(got[0].msg, static_cast<UINT>(WM_LBUTTONDOWN)) << k.what;
    EXPECT_EQ(got[1].msg, static_cast<UINT>(WM_LBUTTONUP)) << k.what;
    EXPECT_EQ(got[1].hwnd, *k.target) << k.what;
    // The or of the four values is zero only if each of them is, so one check covers all message
    // parameters.
    EXPECT_EQ(got[0].wparam | got[0].lparam | got[1].wparam | got[1].lparam, 0u) << k.what;
    for (float r : c.result()) EXPECT_EQ(r, th::kUntouched);
  }
  EXPECT_TRUE(th::log_entries().empty());
}

TEST_F(Automation, AlarmOnOffRefusals) {
  Call c(th::daily_bars(th::utc(2024, 1, 2), {10}));
  c.number(1);
  EXPECT_EQ(call("_AlarmOnOff@4", c), -1);
  EXPECT_TRUE(logged("未找到预警窗口"));
  th::clear_log();
  // The title fits but there are no buttons in it, so the search gets one step further than before
  // and then fails without a log line.
  HWND bare = play::make_window("预警 - 无按钮");
  ASSERT_TRUE(bare);
  EXPECT_EQ(call("_AlarmOnOff@4", c), -1);  // no button of that title
  EXPECT_TRUE(th::log_entries().empty());
  // The window is still there, so this refusal is about the missing argument.
  c.no_arg1();
  EXPECT_EQ(call("_AlarmOnOff@4", c), -1);
  EXPECT_TRUE(play::clicks().empty());
}

TEST_F(Automation, AlarmOnOffNeverClicksAnotherProgramsWindow) {
  // Another program, first in Z order, with a window of the same title.
  CreateDirectoryA(th::host_path("other").c_str(), nullptr);
  std::string other = th::host_path("other\\other_program.exe");
  // The copy is the same program under another file name, so its window has the same title and
  // make and differs only in the program that owns it.
  ASSERT_TRUE(CopyFileA((th::exe_folder() + "automation_dll_test.exe").c_str(), other.c_str(), FALSE));
  play::Player foreign(other, "预警 - 条件预警", {});
  ASSERT_TRUE(foreign.ready());
  Call c(th::daily_bars(th::utc(2024, 1, 2), {10}));
  c.number(0);
  // The other program's window is the only one with this title, and it must count as no window at
  // all.
  EXPECT_EQ(call("_AlarmOnOff@4", c), -1);
  EXPECT_TRUE(logged("未找到预警窗口"));
  play::AlertWindow own = play::make_alert_window("预警 - 条件预警", {});
  HWND first = nullptr;
  // The desktop's children come in Z order from the top, so the first match is the window a search
  // by title alone would take.
  for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w && !first; w = GetWindow(w, GW_HWNDNEXT))
    if (play::text_of(w).find("预警 -") != std::string::npos) first = w;
  DWORD first_pid = 0;
  GetWindowThreadProcessId(first, &first_pid);
  // Making our own window may have put it on top. The test proves something only if the other
  // program's window comes first, so it is raised again when needed.
  if (first_pid != foreign.pid()) {
    // Put the other program's window on top again.
    HWND theirs = nullptr;
    for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
      DWORD pid = 0;
      GetWindowThreadProcessId(w, &pid);
      if (pid == foreign.pid() && play::text_of(w).find("预警 -") != std::string::npos) theirs = w;
    }
    SetWindowPos(theirs, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  EXPECT_EQ(call("_AlarmOnOff@4", c), 0);
  auto got = play::clicks();
  ASSERT_EQ(got.size(), 2u);
  // The value 0 presses stop, and the click must land on our button although the other window was
  // found earlier in Z order.
  EXPECT_EQ(got[0].hwnd, own.stop);
  EXPECT_EQ(foreign.finish(), 0u);  // the other program received no click
}

// ------------------------------------------------------------ GetSmartMsg

TEST_F(Automation, GetSmartMsgLogsColumnZeroOfEveryRow) {
  HWND genie = play::make_window("短线精灵");
  // The three rows cover an ordinary cell, an empty one, and one longer than both the cell buffer
  // and the log line.
  HWND list = play::make_list(genie, {{"600000 浦发银行 大笔买入", "x", "", ""},
                                      {"", "empty first cell", "", ""},
                                      {std::string(600, 'a'), "", "", ""}},
                              1);
  ASSERT_TRUE(list);
  ASSERT_EQ(call_code("_GetSmartMsg@4", "600000"), 0);
  // Unlike the alert and order exports, this one does not remember the code, so the same security
  // gives the three rows again: 2 * 3 = 6 lines.
  ASSERT_EQ(call_code("_GetSmartMsg@4", "600000"), 0);  // every call logs all rows
  auto e = th::log_entries();
  ASSERT_EQ(e.size(), 6u);
  EXPECT_EQ(e[0], "600000 浦发银行 大笔买入,");
  // An empty cell is still a row, so it gives a line with the comma alone.
  EXPECT_EQ(e[1], ",");
  // Of the 600 characters 511 are read and 299 logged, so the comma after the cell is cut off as
  // well.
  EXPECT_EQ(e[2], std::string(299, 'a'));  // a cell is 511 bytes, a line 299
  EXPECT_EQ(e[3], e[0]);
  // An empty list is not a failure: the call gives 0 and logs nothing, whereas a missing list
  // gives -1.
  play::clear_rows(list);
  th::clear_log();
  EXPECT_EQ(call_code("_GetSmartMsg@4", "600000"), 0);
  EXPECT_TRUE(th::log_entries().empty());
}

TEST_F(Automation, GetSmartMsgRefusals) {
  EXPECT_EQ(call_code("_GetSmartMsg@4", "600000"), -1);
  EXPECT_TRUE(logged("未找到短线精灵"));
  // This title only contains the name, and that is enough for the window to be found; the call
  // then fails on the list.
  play::make_window("短线精灵 - 无列表");
  EXPECT_EQ(call_code("_GetSmartMsg@4", "600000"), -1);
  EXPECT_TRUE(logged("没找到短线精灵列表框"));
}

// -------------------------------------------------------------------- TDX

TEST_F(Automation, TdxTypesTheCodeIntoTheButtonOwnersFirstChild) {
  play::TdxOrderWindow order = play::make_tdx_order_window();
  ASSERT_TRUE(order.button);
  HWND field = order.field;
  EXPECT_EQ(call_code("_TDX@4", "600036"), 0);
  EXPECT_EQ(play::text_of(field), "600036");
  // The field is emptied so that a second typing of the same code would be seen.
  SetWindowTextA(field, "");
  EXPECT_EQ(call_code("_TDX@4", "600036"), -1);  // the same security again
  EXPECT_EQ(play::text_of(field), "");
  EXPECT_EQ(call_code("_TDX@4", "00700"), 0);
  EXPECT_EQ(play::text_of(field), "00700");
  EXPECT_TRUE(th::log_entries().empty());
}

TEST_F(Automation, TdxRefusals) {
  // Every refusal below uses a new code. A code is remembered even if the call fails, so a
  // repeated one would give -1 for that reason and hide the case being tested.
  EXPECT_EQ(call_code("_TDX@4", "600000"), -1);  // no button
  EXPECT_TRUE(th::log_entries().empty());
  // A popup without an owner has no parent for GetParent to return, which is the failure wanted
  // here.
  HWND lone = play::make_popup("Button", "买入下单", nullptr);
  EXPECT_EQ(call_code("_TDX@4", "600001"), -1);
  EXPECT_TRUE(logged("获取父窗口失败"));
  // This button has the same title as the next one and could be found again in its place.
  DestroyWindow(lone);
  HWND owner = play::make_window("委托");
  // For a popup GetParent gives the owner, so the search gets as far as the owner's children and
  // finds only that there is no code field.
  play::make_popup("Button", "买入下单", owner);
  th::clear_log();
  EXPECT_EQ(call_code("_TDX@4", "600002"), -1);  // the owner has no code field
  EXPECT_TRUE(logged("获取代码窗口失败"));
  EXPECT_EQ(call_code("_TDX@4", "600002"), -1);  // remembered although it failed
  // The second call added no line, so it ended at the remembered code before any search.
  EXPECT_EQ(th::log_entries().size(), 1u);
}

// --------------------------------------------------------------- TDXTrade

class TdxTrade : public Automation {
 protected:
  // The base class goes first because the files below are written into its host folder. The ini
  // names the client's folder, connect.cfg there names the main window's title, and
  // make_tdx_client puts up the windows to be found.
  void SetUp() override {
    Automation::SetUp();
    th::write_ini("[路径]\n通达信=" + th::host_path("tdx") + "\n");
    th::write_file("tdx\\connect.cfg", "[OTHER]\nTitleName=通达信网上交易\n");
    play::TdxClient client = play::make_tdx_client();
    main = client.main;
    buy_panel = client.buy_panel;
    buy_field = client.buy_field;
    buy_button = client.buy_button;
    multi_field = client.multi_field;
  }
  // A null mode leaves the third argument out, which is not the same as passing 0: without it the
  // ordinary buy field is used, with 0 the other one.
  int trade(const char* code, const float* mode, bool arg2 = true) {
    Call c(th::daily_bars(th::utc(2024, 1, 2), {10, 11}));
    c.code(code).number(1);
    if (arg2) c.arg2(1);
    if (mode) c.arg3(*mode);
    return call("_TDXTrade@4", c);
  }
  // Set in SetUp from the client's windows, so each test starts with a new set.
  HWND main, buy_panel, buy_field, buy_button, multi_field;
};

TEST_F(TdxTrade, ModesChooseTheOrderWindow) {
  struct Case {
    const char* code;
    bool has_mode;
    float mode;
    bool multi;
  } cases[] = {{"600001", false, 0, false}, {"600002", true, 0.7f, true},
               {"600003", true, 1, false},  {"600004", true, -0.5f, true},
               {"600005", true, 2, false}};
  // The mode is cut toward zero, and only a result of 0 picks the multi field: 0.7 and -0.5 both
  // do, while 1, 2 and no mode at all pick the buy field.
  for (const Case& k : cases) {
    // Both fields are emptied each time, so the checks show where the code went and also that the
    // other field was left alone.
    SetWindowTextA(buy_field, "");
    SetWindowTextA(multi_field, "");
    ASSERT_EQ(trade(k.code, k.has_mode ? &k.mode : nullptr), 0) << k.code;
    EXPECT_EQ(play::text_of(k.multi ? multi_field : buy_field), k.code);
    EXPECT_EQ(play::text_of(k.multi ? buy_field : multi_field), "");
  }
  // 600005 was the last code taken, so leaving out the mode does not make it a new request.
  EXPECT_EQ(trade("600005", nullptr), -1);  // the same security again
  EXPECT_TRUE(th::log_entries().empty());
}

TEST_F(TdxTrade, ArgumentsAndCodesRememberedApartFromTdx) {
  // The arguments are checked before the code is remembered, so the same code is still accepted
  // once the call is complete.
  EXPECT_EQ(trade("600010", nullptr, false), -1);
  EXPECT_TRUE(logged("TDXTrade 参数错误"));
  EXPECT_EQ(trade("600010", nullptr), 0);  // the refusal did not remember the code
  EXPECT_EQ(play::text_of(buy_field), "600010");
  HWND owner = play::make_window("委托");
  HWND field = play::make_control("Edit", "", owner);
  play::make_popup("Button", "买入下单", owner);
  // The two exports hold separate records: 600010 is old for TDXTrade but new for TDX.
  EXPECT_EQ(call_code("_TDX@4", "600010"), 0);  // TDX keeps its own code
  EXPECT_EQ(play::text_of(field), "600010");
}

TEST_F(TdxTrade, CachedControlReusedUntilItsTitleChanges) {
  ASSERT_EQ(trade("600020", nullptr), 0);
  // Without the ini the client's folder is unknown, so success in the next call can only come from
  // the control found before.
  th::remove_path("VORNEX.ini");  // a new search would fail now
  EXPECT_EQ(trade("600021", nullptr), 0);
  EXPECT_EQ(play::text_of(buy_field), "600021");
  // The trailing blank is enough: the title is compared in full, the cached control is given up,
  // and the new search stops at the missing setting.
  SetWindowTextA(buy_button, "买入下单 ");  // no longer the exact title
  EXPECT_EQ(trade("600022", nullptr), -1);
  EXPECT_TRUE(logged("未设置 [路径] 通达信="));
  th::write_ini("[路径]\n通达信=" + th::host_path("tdx") + "\n");
  SetWindowTextA(buy_button, "买入下单");
  const float multi = 0;
  // The control cached for the buy window must not serve this mode. The ini is back by now, so the
  // search can succeed.
  EXPECT_EQ(trade("600023", &multi), 0);  // the other mode searches anew
  EXPECT_EQ(play::text_of(multi_field), "600023");
  // A cached control that lost its parent.
  EXPECT_EQ(trade("600024", nullptr), 0);
  // The style has to go from child to popup as well, so that after SetParent the button is a
  // top-level window whose GetParent gives its owner, and it has none. Its title is unchanged, so
  // it still passes as the cached control.
  SetWindowLongA(buy_button, GWL_STYLE,
                 (GetWindowLongA(buy_button, GWL_STYLE) & ~WS_CHILD) | WS_POPUP);
  SetParent(buy_button, nullptr);
  th::clear_log();
  EXPECT_EQ(trade("600025", nullptr), -1);
  EXPECT_TRUE(logged("获取父窗口失败"));
  // ... or whose parent (now its owner) holds no code field.
  HWND empty = play::make_window("空窗口");
  // On a window that is not a child this sets the owner, which GetParent then returns; the next
  // line makes sure of it before the call relies on it.
  SetWindowLongPtrA(buy_button, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(empty));
  ASSERT_EQ(GetParent(buy_button), empty);
  th::clear_log();
  EXPECT_EQ(trade("600026", nullptr), -1);
  EXPECT_TRUE(logged("获取代码窗口失败"));
}

// The cases follow the search step by step: the setting, the title in connect.cfg, the running
// client, the order button. Each one fails a step later than those before, apart from the overlong
// folder, which is treated like a missing setting.
TEST_F(TdxTrade, ClientSearchFailures) {
  struct Case {
    const char* what;
    std::string ini, cfg;
    const char* line;
  } cases[] = {
      {"not set", "", "[OTHER]\nTitleName=通达信网上交易\n", "未设置 [路径] 通达信="},
      {"folder too long", "[路径]\n通达信=" + th::host_path("tdx") + std::string(190, 'x') + "\n",
       "[OTHER]\nTitleName=通达信网上交易\n", "未设置 [路径] 通达信="},
      {"no TitleName", "[路径]\n通达信=" + th::host_path("tdx") + "\n", "[OTHER]\nTitle=x\n",
       "TDX系统不完整"},
      {"client not running", "[路径]\n通达信=" + th::host_path("tdx") + "\n",
       "[OTHER]\nTitleName=某某交易系统\n", "某某交易系统   软件未启动"},
      {"no order button", "[路径]\n通达信=" + th::host_path("tdx") + "\n",
       "[OTHER]\nTitleName=某证券\n", "TDXTrade error 1"},
  };
  int n = 0;
  for (const Case& k : cases) {
    th::clear_log();
    th::write_ini(k.ini);
    th::write_file("tdx\\connect.cfg", k.cfg);
    // The windows are shared by all cases, so the button is destroyed only for the last one, where
    // the main window must be found and the button not.
    if (k.line == std::string("TDXTrade error 1")) DestroyWindow(buy_button);
    char code[16];
    // Codes 600100 to 600104, a new one for each case, so none is turned away as the same
    // security.
    std::snprintf(code, sizeof code, "60010%d", n++);
    EXPECT_EQ(trade(code, nullptr), -1) << k.what;
    EXPECT_TRUE(logged(k.line)) << k.what;
    // One line for each failure: the search stops at the first step that fails and the caller adds
    // nothing.
    EXPECT_EQ(th::log_entries().size(), 1u) << k.what;
  }
  // A missing connect.cfg must end like one without a TitleName.
  th::remove_path("tdx\\connect.cfg");
  th::write_ini("[路径]\n通达信=" + th::host_path("tdx") + "\n");
  EXPECT_EQ(trade("600200", nullptr), -1);
  EXPECT_TRUE(logged("TDX系统不完整"));
}

}  // namespace
