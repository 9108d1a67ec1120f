#include "host/export_table.h"

#include <algorithm>

#include "host/csv_text.h"
#include "host/messages.h"

namespace th {

const std::vector<ExportForm>& export_forms() {
  static const std::vector<ExportForm> kForms = {
      {"systime", "VORNEX", false, true, "systime()", "", "systime()", ""},
      {"minutes", "VORNEX", false, true, "minutes()", "", "minutes()", ""},
      {"SumSec", "VORNEX", false, true, "SumSec(序列, 秒数)", "分笔（周期 2）", "SumSec(series, seconds)", "ticks (period 2)"},
      {"is_main_dzh", "VORNEX", false, true, "is_main_dzh()", "", "is_main_dzh()", ""},
      {"is_HK_dzh", "VORNEX", false, true, "is_HK_dzh()", "", "is_HK_dzh()", ""},
      {"msg", "VORNEX", true, true, "msg()", "", "msg()", ""},
      {"LableGet", "VORNEX", false, true, "LableGet()", "", "LableGet()", ""},
      {"savedata", "VORNEX", false, true, "savedata(值, 数据集号[, 跳过值])", "分时、分笔、分钟线、日线（周期 1 到 8）", "savedata(value, set[, skip])", "minute series, ticks, minute bars, days (periods 1 to 8)"},
      {"savedata0", "VORNEX", true, false, "savedata0(文件夹名, 时间秒数, 代码, 值)", "供程序调用，不是公式函数", "savedata0(folder, seconds, code, value)", "called by programs, not a formula function"},
      {"readdata", "VORNEX", false, true, "readdata(序列, 数据集号[, 最后几根])", "", "readdata(series, set[, last])", ""},
      {"readfile", "VORNEX", false, true, "readfile(文件号)", "", "readfile(file)", ""},
      {"saveS", "VORNEX", false, true, "saveS(序列, 数据集号)", "日线、周线、月线（不是周期 1 到 7）", "saveS(series, set)", "days, weeks, months (not periods 1 to 7)"},
      {"FB", "VORNEX", false, true, "FB(因子序列, 除数)", "分笔（周期 2）", "FB(factors, divisor)", "ticks (period 2)"},
      {"save2blk", "VORNEX", false, true, "save2blk(条件, 板块号[, 放在最前])", "", "save2blk(condition, block[, first])", ""},
      {"del2blk", "VORNEX", false, true, "del2blk(条件, 板块号)", "", "del2blk(condition, block)", ""},
      {"bknumb", "VORNEX", true, true, "bknumb(板块号)", "", "bknumb(block)", ""},
      {"Tline", "VORNEX", false, true, "Tline(P, W[, R, L])", "不是分笔（周期 2）", "Tline(P, W[, R, L])", "not ticks (period 2)"},
      {"TlineAll", "VORNEX", false, true, "TlineAll(P, W[, R, L])", "不是分笔（周期 2）", "TlineAll(P, W[, R, L])", "not ticks (period 2)"},
      {"TlineNear", "VORNEX", true, true, "TlineNear(P, W[, R, L])", "不是分笔（周期 2）", "TlineNear(P, W[, R, L])", "not ticks (period 2)"},
      {"TlineLow", "VORNEX", false, true, "TlineLow(P, W[, R, L])", "", "TlineLow(P, W[, R, L])", ""},
      {"Trade", "VORNEX", false, true, "Trade(账户号, 模式)", "日线（周期 8）", "Trade(account, mode)", "days (period 8)"},
      {"TradeTime", "VORNEX", false, true, "TradeTime(序列, 账户号)", "分时（周期 1）", "TradeTime(series, account)", "minute series (period 1)"},
      {"Deal", "VORNEX", false, true, "Deal(序列, 记录号[, 模式])", "", "Deal(series, record[, mode])", ""},
      {"almtime", "VORNEX", false, true, "almtime()", "分时（周期 1）", "almtime()", "minute series (period 1)"},
      {"ClearAlarm", "VORNEX", false, true, "ClearAlarm()", "", "ClearAlarm()", ""},
      {"get_alarm_data", "VORNEX", false, true, "get_alarm_data()", "需要主程序的预警窗口", "get_alarm_data()", "needs the host's alert window"},
      {"GetSmartMsg", "VORNEX", false, true, "GetSmartMsg()", "需要主程序的短线精灵窗口", "GetSmartMsg()", "needs the host's short-term signal window"},
      {"AlarmOnOff", "VORNEX", false, true, "AlarmOnOff(开关)", "需要主程序的预警窗口", "AlarmOnOff(switch)", "needs the host's alert window"},
      {"TDX", "VORNEX", false, true, "TDX()", "需要通达信的下单窗口", "TDX()", "needs TDX's order window"},
      {"TDXTrade", "VORNEX", false, true, "TDXTrade(任意, 任意[, 模式])", "需要通达信的下单窗口", "TDXTrade(any, any[, mode])", "needs TDX's order window"},
      {"Save2Mt4", "VORNEX", false, true, "Save2Mt4(序列)", "分钟线、日线、周线、月线（周期 3 到 10）", "Save2Mt4(series)", "minute bars, days, weeks, months (periods 3 to 10)"},
      {"saveHQ", "VORNEX", true, true, "saveHQ(序列)", "日线（周期 8）", "saveHQ(series)", "days (period 8)"},
      {"READ_STKINFO", "VORNEX", false, true, "READ_STKINFO(序列, 数)", "", "READ_STKINFO(series, number)", ""},
      {"SORTING", "QUMAT", false, true, "SORTING(模式)", "", "SORTING(mode)", ""},
  };
  return kForms;
}

const char* form_text(const ExportForm& f) { return lang() == Lang::kEnglish ? f.form_en : f.form; }
const char* periods_text(const ExportForm& f) { return lang() == Lang::kEnglish ? f.periods_en : f.periods; }

const ExportForm* find_export(const std::string& plain) {
  for (const ExportForm& f : export_forms())
    if (plain == f.name) return &f;
  return nullptr;
}

std::string decorated_name(const std::string& plain) {
  const ExportForm* f = find_export(plain);
  if (!f || !f->formula) return "";
  return f->type_encoded ? "?" + plain + "@@YGHPAUtagCALCINFO@@@Z" : "_" + plain + "@4";
}

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Edits (insert, delete, replace) from a to b, letters compared without case.
size_t edit_distance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diag = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1)});
      diag = up;
    }
  }
  return row[b.size()];
}

}  // namespace

std::string nearest_name(const std::string& misspelt, const std::vector<std::string>& names) {
  for (const std::string& n : names)
    if (same_name(misspelt, n)) return n;
  std::string best;
  size_t best_d = std::max<size_t>(2, misspelt.size() / 3) + 1;
  for (const std::string& n : names) {
    size_t d = edit_distance(misspelt, n);
    if (d < best_d) {
      best_d = d;
      best = n;
    }
  }
  return best;
}

std::string nearest_export(const std::string& misspelt) {
  for (const ExportForm& f : export_forms())
    if (f.formula && same_name(misspelt, f.name)) return f.name;
  std::string best;
  size_t best_d = std::max<size_t>(2, misspelt.size() / 3) + 1;
  for (const ExportForm& f : export_forms()) {
    if (!f.formula) continue;
    size_t d = edit_distance(misspelt, f.name);
    if (d < best_d) {
      best_d = d;
      best = f.name;
    }
  }
  return best;
}

}  // namespace th
