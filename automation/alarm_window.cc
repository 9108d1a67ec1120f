// get_alarm_data: new rows of the host's alert window become block entries
// and custom data series.
#include <windows.h>

#include <atomic>
#include <cstring>

#include "automation/alert_rows.h"
#include "automation/last_code.h"
#include "automation/window_ops.h"
#include "blocks/save2blk0.h"
#include "customdata/savedata0.h"
#include "frame/callinfo.h"
#include "frame/log.h"
#include "frame/text.h"

namespace vx {
namespace {

constexpr int kAlertColumns = 4;
constexpr size_t kLineCap = 300;  // a pass's log line: 299 characters
const char kAlertTitle[] = "预警 -";

// Shared by every thread that calls the export.
LastCode last_alarm_code;
std::atomic<HWND> alert_window{nullptr};
AlertRowCursor alert_rows;

bool title_contains(HWND w, const char* text, WindowBudget& budget) {
  char title[kTitleCap];
  return budget.title(w, title) && std::strstr(title, text);
}

// Names taken from the host's window become a block file name and data
// folder names: one that could leave its folder is never used.
bool usable_name(const char* name) {
  if (is_plain_name(name)) return true;
  char line[kLineCap];
  TextBuf(line, sizeof line).add("get_alarm_data 名称不可用,跳过: ");
  size_t have = std::strlen(line);
  copy_cut(line + have, sizeof line - have, name);
  log_text(line);
  return false;
}

void store_row(const char* const cells[kAlertColumns], char* line, size_t cap) {
  AlertRowValues v;
  alert_row_values(cells, &v);
  if (!usable_name(v.code) || !usable_name(v.kind)) return;
  if (save2blk0(v.code, v.kind, 0) != 0) return;  // already in the kind's block
  save2blk0(v.code, "自选股8", 1);
  char price[64], when[64];
  TextBuf(price, sizeof price).add("预警价格_").add(v.kind);
  TextBuf(when, sizeof when).add("预警时间_").add(v.kind);
  long t = static_cast<long>(v.time);
  savedata0(price, t, v.code, v.time_value);
  savedata0(when, t, v.code, v.cell3_value);
  // The text of the last cell read and a comma, cut to the line.
  size_t have = std::strlen(line);
  copy_cut(line + have, cap - have, cells[kAlertColumns - 1]);
  have = std::strlen(line);
  if (have + 1 < cap) {
    line[have] = ',';
    line[have + 1] = '\0';
  }
}

// Reads the rows of the list that were added since the last pass. False
// when the list stopped answering: the rows from the one it did not answer
// on are read by a later pass.
bool CollectAlertRows(HWND list, int columns, WindowBudget& budget) {
  if (!list) return true;  // no list: no rows, and the count taken stays
  if (!alert_rows.begin()) return true;
  int n = 0;
  if (!ListRowCount(list, budget, &n)) {
    alert_rows.abandon();
    return false;
  }
  int start = alert_rows.first_new(n);
  if (start >= n) {
    alert_rows.end(n);
    return true;
  }
  RemoteListView lv;
  if (!lv.open(list, budget)) {
    alert_rows.end(start);
    return !budget.spent();  // a process that cannot be reached: no new rows
  }
  char cells[kAlertColumns][kCellCap];
  const char* texts[kAlertColumns] = {cells[0], cells[1], cells[2], cells[3]};
  for (int i = start; i < n; ++i) {
    char line[kLineCap] = "";
    bool read = true;
    for (int c = 0; c < columns && c < kAlertColumns; ++c) read = lv.cell(i, c, cells[c]) && read;
    for (int c = columns; c < kAlertColumns; ++c) cells[c][0] = '\0';
    if (!read) {
      // The list's process stopped answering, or its memory could not be
      // reached: the rows from here on are read at a later pass.
      alert_rows.end(i);
      return !budget.spent();
    }
    store_row(texts, line, sizeof line);
    if (line[0]) log_text(line);
  }
  alert_rows.end(n);
  return true;
}

}  // namespace

int get_alarm_data_impl(tagCALCINFO* ci) {
  if (!last_alarm_code.take(ci->label)) return -1;
  WindowBudget budget;
  HWND alert = alert_window.load();
  if (!alert || !title_contains(alert, kAlertTitle, budget)) {
    alert = budget.spent() ? nullptr : FindHostWindowByTitle(kAlertTitle, budget);
    alert_window.store(alert);
    if (!alert && !budget.spent()) {
      log_text("没找到窗口句柄");
      return -1;
    }
  }
  if (!alert || !CollectAlertRows(NthChild(alert, 4), kAlertColumns, budget)) {
    log_text("get_alarm_data 预警窗口未响应");
    return -1;
  }
  return 0;
}

}  // namespace vx

VX_EXPORT get_alarm_data(tagCALCINFO* ci) { return vx::get_alarm_data_impl(ci); }
