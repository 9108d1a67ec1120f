#include "export/quote_db.h"

#include <cstdio>
#include <cstring>
#include <exception>

#include "frame/exchange_time.h"
#include "frame/log.h"
#include "frame/paths.h"
#include "frame/settings.h"

namespace vx {

namespace {

const char kDbSection[] = "数据库";
const char kOdbcKey[] = "ODBC";
constexpr size_t kConnectionCap = 1024;

const char kSaveFailed[] = "saveHQ 数据库语句失败";
const char kReadFailed[] = "READ_STKINFO 数据库语句失败";

// The date of a bar from its time's own calendar fields: the exchange's
// date, whatever the machine's zone.
void bar_date(int32_t t, QuoteRow* out) {
  const CivilTime c = bar_time_fields(t);
  out->year = static_cast<int>(c.year);
  out->month = c.month;
  out->day = c.day;
}

}  // namespace

StoreChoice read_store_choice() {
  StoreChoice c;
  char value[kConnectionCap];
  if (!read_setting(kDbSection, kOdbcKey, "", value, sizeof value)) {
    c.kind = StoreChoice::Kind::kUnusable;  // a connection string cut short is none
  } else if (value[0]) {
    c.kind = StoreChoice::Kind::kOdbc;
    c.connection = value;
  }
  return c;
}

std::string format_fixed(double v, int decimals) {
  char buf[512];  // "%.2f" of the largest double has 312 characters
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

std::string format_g(double v, int digits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*G", digits, v);
  std::string s = buf;
  // Some runtimes print three exponent digits (1.23457E+007).
  size_t e = s.find('E');
  if (e != std::string::npos && e + 2 < s.size() && (s[e + 1] == '+' || s[e + 1] == '-')) {
    size_t d = e + 2;
    while (s.size() - d > 2 && s[d] == '0') s.erase(d, 1);
  }
  return s;
}

void daily_row(const QuoteBar& b, const std::string& code, QuoteRow* out) {
  out->open = format_fixed(b.open, 2);
  out->high = format_fixed(b.high, 2);
  out->low = format_fixed(b.low, 2);
  out->close = format_fixed(b.close, 2);
  out->amount = format_fixed(b.amount, 0);
  out->volume = format_fixed(b.volume, 0);
  out->code = code;
  bar_date(b.time, out);
  char lit[48];
  std::snprintf(lit, sizeof lit, "#%04d-%02d-%02d#", out->year, out->month, out->day);
  out->date_literal = lit;
}

void first_bar_row(const QuoteBar& b, const std::string& code, QuoteRow* out) {
  // Nine significant digits give back every single-precision value exactly:
  // six would store a volume of 12345678 as 12345700.
  out->open = format_g(b.open, 9);
  out->high = format_g(b.high, 9);
  out->low = format_g(b.low, 9);
  out->close = format_g(b.close, 9);
  out->amount = format_g(b.amount, 9);
  out->volume = format_g(b.volume, 9);
  out->code = code;
  bar_date(b.time, out);
  char text[48];
  std::snprintf(text, sizeof text, "%d-%s%d-%s%d", out->year, out->month <= 9 ? "0" : "",
                out->month, out->day <= 9 ? "0" : "", out->day);
  out->date_text = text;
}

int saveHQ_impl(tagCALCINFO* ci, StoreOpener open) {
  if (ci->data_type != period::kDay) return -1;
  try {
    std::string code = exchange_form_code(ci->label);
    std::unique_ptr<QuoteStore> store = open(read_store_choice());
    if (!store) {
      log_text2("提示 n:", "数据库连接失败");
      return -1;
    }
    log_text2("开始存储日线数据", code.c_str());
    // A single-number argument 1 has no first bar of its own: from bar 0.
    int first = ci->param1_start < 0 ? 0 : ci->param1_start;
    std::vector<QuoteRow> rows;
    if (first < ci->count) rows.reserve(static_cast<size_t>(ci->count - first));
    for (int i = first; i < ci->count; ++i) {
      QuoteRow row;
      daily_row(ci->data[i], code, &row);
      rows.push_back(std::move(row));
    }
    if (!rows.empty() && !store->insert_daily(rows)) {
      log_text2(kSaveFailed, store->error().c_str());
      return -1;
    }
  } catch (const std::exception&) {
    log_text2(kSaveFailed, "memory");
    return -1;
  }
  if (ci->count <= 0) return -1;  // no last slot to report in
  ci->result[ci->count - 1] = 1.0f;
  return ci->count - 1;
}

int READ_STKINFO_impl(tagCALCINFO* ci, StoreOpener open) {
  if (!ci->param1 || !ci->param2 || ci->param1_start < 0 || ci->param3) return 0;
  if (ci->count <= 0) {
    log_text("READ_STKINFO 没有K线");  // no first bar to store
    return -1;
  }
  try {
    std::unique_ptr<QuoteStore> store = open(read_store_choice());
    if (!store) return -1;
    QuoteRow row;
    first_bar_row(ci->data[0], exchange_form_code(ci->label), &row);
    // The look-up and the insert are one unit, so the row is added only
    // while the look-up still holds (two hosts storing the same first bar
    // at once do not both see it missing and both add it).
    const bool unit = store->begin();
    auto give_up = [&](bool statement_failed) {
      if (statement_failed) log_text2(kReadFailed, store->error().c_str());
      if (unit) store->rollback();
      return -1;
    };
    QuoteStore::Found found = store->day_row_exists(row.code, row.date_text);
    if (found == QuoteStore::Found::kError) return give_up(true);
    if (found == QuoteStore::Found::kYes) {
      log_text("已经有记录\n");
      return give_up(false);
    }
    log_text("么有有记录\n");
    if (!store->insert_first_bar(row)) return give_up(true);
    if (unit && !store->commit()) {  // undone by the store
      log_text2(kReadFailed, store->error().c_str());
      return -1;
    }
  } catch (const std::exception&) {
    log_text2(kReadFailed, "memory");
    return -1;
  }
  return 0;
}

}  // namespace vx
