// GetSmartMsg, AlarmOnOff, TDX and TDXTrade: the host's signal list and
// alert buttons, and the trading client's code field.
#include <windows.h>

#include <atomic>
#include <cstring>

#include "automation/last_code.h"
#include "automation/window_ops.h"
#include "frame/args.h"
#include "frame/callinfo.h"
#include "frame/env.h"
#include "frame/log.h"
#include "frame/paths.h"
#include "frame/settings.h"
#include "frame/text.h"

namespace vx {
namespace {

constexpr size_t kLineCap = 300;    // a log line of a list row: 299 characters
constexpr size_t kClientCap = 200;  // the client folder and its connect.cfg path

const char kNoParent[] = "获取父窗口失败";
const char kNoCodeField[] = "获取代码窗口失败";
const char kBuyOrder[] = "买入下单";
const char kMultiAccount[] = "多户策略";

// Shared by every thread that calls the exports.
LastCode last_tdx_code;
LastCode last_tdxtrade_code;
std::atomic<HWND> order_control{nullptr};

// The client's main window title text from its connect.cfg; false (logged)
// when the client is not set up.
bool client_title(char* title) {
  char folder[kClientCap], cfg[kPathCap];
  // A folder that does not fit, or leaves no room for "connect.cfg" in a
  // path of the client's length, counts as not set.
  if (!read_folder_setting(ini::kTdx, "", folder, sizeof folder) || !folder[0] ||
      !client_config_path(cfg, folder) || std::strlen(cfg) >= kClientCap) {
    log_text("未设置 [路径] 通达信=");
    return false;
  }
  bool fits = false;
  Env::Default()->ProfileString(cfg, "OTHER", "TitleName", "", title, kClientCap, &fits);
  if (!fits || !title[0]) {
    log_text("TDX系统不完整");
    return false;
  }
  return true;
}

}  // namespace

int GetSmartMsg_impl(tagCALCINFO*) {
  WindowBudget budget;
  const char kHung[] = "GetSmartMsg 短线精灵未响应";
  HWND genie = FindChildByTitle(GetDesktopWindow(), "短线精灵", budget);
  if (!genie) {
    log_text(budget.spent() ? kHung : "未找到短线精灵");
    return -1;
  }
  HWND list = NthChild(genie, 0);
  if (!list) {
    log_text("没找到短线精灵列表框");
    return -1;
  }
  RemoteListView lv;
  if (!lv.open(list, budget)) {
    // Nothing can be read from a list whose process cannot be reached.
    log_text(budget.spent() ? kHung : "GetSmartMsg 不能读取短线精灵列表");
    return -1;
  }
  char cell[kCellCap], joined[kCellCap + 1], line[kLineCap];
  for (int row = 0; row < lv.rows(); ++row) {
    lv.cell(row, 0, cell);
    if (budget.spent()) {
      log_text(kHung);
      return -1;
    }
    size_t n = std::strlen(cell);
    std::memcpy(joined, cell, n);
    joined[n] = ',';
    joined[n + 1] = '\0';
    copy_cut(line, sizeof line, joined);  // the line holds 299 characters
    log_text(line);
  }
  return 0;
}

int AlarmOnOff_impl(tagCALCINFO* ci) {
  float v = 0;
  if (!current_value(ci, &v)) return -1;
  int on = trunc_int(v);
  if (!GetDesktopWindow()) return -1;
  WindowBudget budget;
  const char kHung[] = "AlarmOnOff 预警窗口未响应";
  // Only the host program's own alert window is clicked: a click sent to a
  // window of another program that carries the same title would be input
  // to a program this library knows nothing about.
  HWND alert = FindHostWindowByTitle("预警 -", budget);
  if (!alert) {
    log_text(budget.spent() ? kHung : "未找到预警窗口");
    return -1;
  }
  HWND target = on == 0   ? FindChildByTitle(alert, "停止预警", budget)
                : on == 1 ? FindChildByTitle(alert, "启动预警", budget)
                          : alert;
  if (!target || !SendClick(target, budget)) {
    if (budget.spent()) log_text(kHung);
    return -1;
  }
  return 0;
}

int TDX_impl(tagCALCINFO* ci) {
  if (!last_tdx_code.take(ci->label)) return -1;
  HWND button = FindWindowA("Button", kBuyOrder);
  if (!button) return -1;
  HWND owner = GetWindow(button, GW_OWNER);
  if (!owner) {
    log_text(kNoParent);
    return -1;
  }
  // Without a first child there is no code field to write into.
  HWND field = GetWindow(owner, GW_CHILD);
  if (!field) {
    log_text(kNoCodeField);
    return -1;
  }
  WindowBudget budget;
  if (!WriteCodeField(field, ci->label, budget)) {
    log_text("TDX 交易软件未响应");
    return -1;
  }
  return 0;
}

int TDXTrade_impl(tagCALCINFO* ci) {
  if (!ci->param1 || !ci->param2) {
    log_text("TDXTrade 参数错误");
    return -1;
  }
  if (!last_tdxtrade_code.take(ci->label)) return -1;
  WindowBudget budget;
  const char kHung[] = "TDXTrade 交易软件未响应";
  bool buy = !ci->param3 || trunc_int(ci->param3[0]) != 0;
  const char* cls = buy ? "Button" : "Static";
  const char* text = buy ? kBuyOrder : kMultiAccount;
  // The cache is read and replaced whole; the control this call uses is
  // its own copy, whatever other calls put there meanwhile.
  HWND control = order_control.load();
  if (!control || !WindowTextEquals(control, text, budget)) {
    order_control.store(nullptr);
    if (budget.spent()) {
      log_text(kHung);
      return -1;
    }
    char title[kClientCap];
    if (!client_title(title)) return -1;
    HWND main = FindChildByTitle(GetDesktopWindow(), title, budget);
    if (!main) {
      if (budget.spent())
        log_text(kHung);
      else
        log_text2(title, "  软件未启动");
      return -1;
    }
    control = FindDescendant(main, cls, text);
    if (!control) {
      log_text("TDXTrade error 1");
      return -1;
    }
    order_control.store(control);
  }
  HWND parent = GetParent(control);
  if (!parent) {
    log_text(kNoParent);
    return -1;
  }
  HWND field = NthChild(parent, 0);
  if (!field) {
    log_text(kNoCodeField);
    return -1;
  }
  if (!WriteCodeField(field, ci->label, budget)) {
    log_text(kHung);
    return -1;
  }
  return 0;
}

}  // namespace vx

VX_EXPORT GetSmartMsg(tagCALCINFO* ci) { return vx::GetSmartMsg_impl(ci); }
VX_EXPORT AlarmOnOff(tagCALCINFO* ci) { return vx::AlarmOnOff_impl(ci); }
VX_EXPORT TDX(tagCALCINFO* ci) { return vx::TDX_impl(ci); }
VX_EXPORT TDXTrade(tagCALCINFO* ci) { return vx::TDXTrade_impl(ci); }
