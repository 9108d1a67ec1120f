#include "host/bars_csv.h"

#include <algorithm>
#include <numeric>

#include "host/csv_text.h"

namespace th {
namespace {

enum Field { kTime, kOpen, kHigh, kLow, kClose, kVolume, kAmount, kFieldCount, kClock, kExtra };

struct FieldNames {
  Field field;
  const char* canonical;
  std::vector<const char*> names;
};

const std::vector<FieldNames>& field_names() {
  static const std::vector<FieldNames> kNames = {
      {kTime, "date", {"date", "datetime", "trade_date", "日期", "交易日期", "日期时间"}},
      {kClock, "time", {"time", "时间"}},
      {kOpen, "open", {"open", "开盘", "开盘价", "今开"}},
      {kHigh, "high", {"high", "最高", "最高价"}},
      {kLow, "low", {"low", "最低", "最低价"}},
      {kClose, "close", {"close", "收盘", "收盘价", "现价"}},
      {kVolume, "volume", {"volume", "vol", "成交量"}},
      {kAmount, "amount", {"amount", "turnover", "成交额", "成交金额", "金额"}},
  };
  return kNames;
}

Field field_of(const std::string& name) {
  for (const FieldNames& f : field_names())
    for (const char* n : f.names)
      if (same_name(name, n)) return f.field;
  return kExtra;
}

const char* canonical(Field f) {
  for (const FieldNames& n : field_names())
    if (n.field == f) return n.canonical;
  return "?";
}

float& slot(QuoteBar& b, Field f) {
  switch (f) {
    case kOpen: return b.open;
    case kHigh: return b.high;
    case kLow: return b.low;
    case kClose: return b.close;
    case kVolume: return b.volume;
    default: return b.amount;
  }
}

struct Layout {
  int column[kClock + 1];  // column of each field, or -1
  Layout() { std::fill(column, column + kClock + 1, -1); }
};

bool fail(std::string* error, const std::string& text) {
  *error = text;
  return false;
}

bool map_header(const std::vector<std::string>& names, const std::string& where, Layout* lay,
                std::string* error) {
  for (size_t i = 0; i < names.size(); ++i) {
    Field f = field_of(names[i]);
    if (f == kExtra) continue;
    if (lay->column[f] >= 0)
      return fail(error, where + "the columns '" + names[lay->column[f]] + "' and '" + names[i] +
                             "' both name the " + canonical(f));
    lay->column[f] = static_cast<int>(i);
  }
  // A lone "time" column holds the whole time; beside a date column, the clock.
  if (lay->column[kTime] < 0) std::swap(lay->column[kTime], lay->column[kClock]);
  for (Field f : {kTime, kOpen, kHigh, kLow, kClose}) {
    if (lay->column[f] >= 0) continue;
    std::string known;
    for (const FieldNames& n : field_names())
      if (n.field == f || (f == kTime && n.field == kClock))
        for (const char* name : n.names) known += (known.empty() ? "" : ", ") + std::string(name);
    return fail(error, where + "the header names no " + canonical(f) + " column (" + known + ")");
  }
  return true;
}

}  // namespace

std::string bar_field_names() {
  std::string out;
  for (const FieldNames& f : field_names()) {
    if (!out.empty()) out += "; ";
    for (size_t i = 0; i < f.names.size(); ++i) out += (i ? ", " : "") + std::string(f.names[i]);
  }
  return out;
}

bool parse_bars_csv(const std::string& text, const std::string& path, bool sort, BarTable* table,
                    std::string* error) {
  *table = BarTable{};
  table->path = path;
  Layout lay;
  bool have_columns = false;
  std::vector<int64_t> times;
  std::vector<std::string> time_texts;
  std::vector<std::string> lines = text_lines(text);
  for (size_t k = 0; k < lines.size(); ++k) {
    const int line_no = static_cast<int>(k) + 1;
    const std::string where = at_line(path, line_no);
    if (blank_line(lines[k])) continue;
    std::vector<std::string> f = split_csv_line(lines[k]);
    if (!have_columns) {
      have_columns = true;
      bool header = f[0].empty() || f[0][0] < '0' || f[0][0] > '9';
      if (header) {
        table->names = f;
        if (!map_header(f, where, &lay, error)) return false;
        continue;
      }
      if (f.size() < 5)
        return fail(error, where + "without a header a row holds date, open, high, low, close[, volume, "
                                   "amount, ...]; this one has " + std::to_string(f.size()) + " fields");
      const char* kPositional[] = {"date", "open", "high", "low", "close", "volume", "amount"};
      for (size_t i = 0; i < f.size(); ++i) {
        table->names.push_back(i < 7 ? kPositional[i] : "col" + std::to_string(i + 1));
        if (i < 7) lay.column[i] = static_cast<int>(i);
      }
    }
    if (f.size() != table->names.size())
      return fail(error, where + "expected " + std::to_string(table->names.size()) + " fields, found " +
                             std::to_string(f.size()));
    std::string when = f[lay.column[kTime]];
    int64_t t = 0;
    bool clock = false;
    DateStatus st = parse_date_time(when, &t, &clock);
    if (st == DateStatus::kOk && lay.column[kClock] >= 0) {
      const std::string& c = f[lay.column[kClock]];
      when += " " + c;
      int64_t secs = 0;
      st = clock ? DateStatus::kUnreadable : parse_clock(c, &secs);
      if (st == DateStatus::kOk) st = parse_date_time(when, &t, &clock);
    }
    if (st != DateStatus::kOk) return fail(error, where + date_problem(when, st));
    if (clock) table->intraday = true;
    QuoteBar b{};
    b.time = static_cast<int32_t>(t);
    for (Field fld : {kOpen, kHigh, kLow, kClose, kVolume, kAmount}) {
      int col = lay.column[fld];
      if (col < 0) continue;
      if (!parse_finite_float(f[col], &slot(b, fld)))
        return fail(error, where + "column " + table->names[col] + ": '" + f[col] + "' is not a number");
    }
    table->bars.push_back(b);
    table->lines.push_back(line_no);
    table->rows.push_back(f);
    times.push_back(t);
    time_texts.push_back(when);
  }
  if (table->bars.empty()) return fail(error, path + ": no bars in the file");

  std::vector<size_t> order(times.size());
  std::iota(order.begin(), order.end(), 0);
  if (sort) {
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return times[a] < times[b]; });
  }
  for (size_t i = 1; i < order.size(); ++i) {
    size_t prev = order[i - 1], cur = order[i];
    if (times[cur] > times[prev]) continue;
    std::string where = at_line(path, table->lines[cur]);
    std::string other = "line " + std::to_string(table->lines[prev]);
    if (times[cur] == times[prev])
      return fail(error, where + "the time " + time_texts[cur] + " repeats " + other);
    return fail(error, where + "the time " + time_texts[cur] + " comes before " + other + "'s " +
                           time_texts[prev] + " (rows must be in time order; --sort sorts them)");
  }
  if (sort) {
    BarTable sorted;
    sorted.path = table->path;
    sorted.names = table->names;
    sorted.intraday = table->intraday;
    for (size_t i : order) {
      sorted.bars.push_back(table->bars[i]);
      sorted.lines.push_back(table->lines[i]);
      sorted.rows.push_back(table->rows[i]);
    }
    *table = std::move(sorted);
  }
  return true;
}

bool column_values(const BarTable& table, const std::string& name, std::vector<float>* out,
                   std::string* error) {
  out->clear();
  for (size_t col = 0; col < table.names.size(); ++col) {
    if (!same_name(table.names[col], name)) continue;
    for (size_t i = 0; i < table.rows.size(); ++i) {
      float v;
      if (!parse_finite_float(table.rows[i][col], &v))
        return fail(error, at_line(table.path, table.lines[i]) + "column " + table.names[col] + ": '" +
                               table.rows[i][col] + "' is not a number");
      out->push_back(v);
    }
    return true;
  }
  Field f = field_of(name);
  if (f != kExtra && f != kTime && f != kClock) {
    for (QuoteBar b : table.bars) out->push_back(slot(b, f));
    return true;
  }
  std::string names;
  for (const std::string& n : table.names) names += (names.empty() ? "" : ", ") + n;
  return fail(error, "no column '" + name + "' in " + table.path + " (its columns: " + names +
                         "; the bar fields open, high, low, close, volume and amount are always there)");
}

}  // namespace th
