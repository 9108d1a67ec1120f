#include "host/bars_csv.h"

#include <algorithm>
#include <map>
#include <numeric>

#include "host/csv_text.h"
#include "host/messages.h"

namespace th {
namespace {

// The order matters: the values up to kAmount follow the columns of a headerless file, and kExtra
// lies past the end of Layout's array.
enum Field { kTime, kOpen, kHigh, kLow, kClose, kVolume, kAmount, kFieldCount, kClock, kExtra };

struct FieldNames {
  Field field;
  Msg canonical;  // how messages name the field
  std::vector<const char*> names;
};

const std::vector<FieldNames>& field_names() {
  static const std::vector<FieldNames> kNames = {
      {kTime, {"日期", "date"}, date_column_names()},
      {kClock, {"时间", "time"}, clock_column_names()},
      {kOpen, {"开盘价", "open"}, {"open", "开盘", "开盘价", "今开"}},
      {kHigh, {"最高价", "high"}, {"high", "最高", "最高价"}},
      {kLow, {"最低价", "low"}, {"low", "最低", "最低价"}},
      {kClose, {"收盘价", "close"}, {"close", "收盘", "收盘价", "现价"}},
      {kVolume, {"成交量", "volume"}, {"volume", "vol", "成交量"}},
      {kAmount, {"成交额", "amount"}, {"amount", "turnover", "成交额", "成交金额", "金额"}},
  };
  return kNames;
}

// Names are tried in table order, so one listed under two fields belongs to the earlier entry.
Field field_of(const std::string& name) {
  for (const FieldNames& f : field_names())
    for (const char* n : f.names)
      if (same_name(name, n)) return f.field;
  return kExtra;
}

const char* canonical(Field f) {
  for (const FieldNames& n : field_names())
    if (n.field == f) return text(n.canonical);
  return "?";
}

// Only for kOpen to kAmount: any other field, kTime included, would silently give the amount.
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

// A cell of a column read as a number: false, with the message naming the
// line and column (an empty cell said as such).
bool cell_number(const std::string& cell, const std::string& column, const std::string& where, float* out,
                 std::string* error) {
  if (parse_finite_float(cell, out)) return true;
  if (empty_cell(cell)) return fail(error, where + say(msg::kEmptyCell, column.c_str()));
  return fail(error, where + say(msg::kNotANumber, column.c_str(), cell.c_str()));
}

// The price fields, whose empty cells make a row a day without trading.
constexpr Field kPrices[] = {kOpen, kHigh, kLow, kClose};

// The first price field of a row whose cell is empty, or kExtra.
Field empty_price(const std::vector<std::string>& f, const Layout& lay) {
  for (Field p : kPrices)
    if (lay.column[p] >= 0 && static_cast<size_t>(lay.column[p]) < f.size() && empty_cell(f[lay.column[p]])) return p;
  return kExtra;
}

// The codes of a file's code column: each distinct one (by its bare code)
// with the first line that holds it.
struct CodeSeen {
  std::string bare, written;
  int line;
};

void note_code(const std::string& cell, int line, std::vector<CodeSeen>* seen) {
  if (empty_cell(cell)) return;
  std::string prefix, bare;
  split_code_form(cell, &prefix, &bare);
  for (const CodeSeen& c : *seen)
    if (same_name(c.bare, bare)) return;
  seen->push_back(CodeSeen{bare, cell, line});
}

bool map_header(const std::vector<std::string>& names, const std::string& where, Layout* lay,
                std::string* error) {
  for (size_t i = 0; i < names.size(); ++i) {
    Field f = field_of(names[i]);
    // Must come before the array is used, since kExtra would index beyond it.
    if (f == kExtra) continue;
    // Two columns for one field, such as "close" and "收盘", are refused rather than one being
    // picked.
    if (lay->column[f] >= 0)
      return fail(error, where + say(msg::kBothName, names[lay->column[f]].c_str(), names[i].c_str(), canonical(f)));
    lay->column[f] = static_cast<int>(i);
  }
  // A lone "time" column holds the whole time; beside a date column, the clock.
  if (lay->column[kTime] < 0) std::swap(lay->column[kTime], lay->column[kClock]);
  // Volume and amount are not required; their columns may stay -1. kTime is still missing here
  // only when there was no clock column either.
  for (Field f : {kTime, kOpen, kHigh, kLow, kClose}) {
    if (lay->column[f] >= 0) continue;
    std::string known;
    // The message lists the accepted names. For the time these include the clock names, as a lone
    // clock column would have done.
    for (const FieldNames& n : field_names())
      if (n.field == f || (f == kTime && n.field == kClock))
        for (const char* name : n.names) known += (known.empty() ? "" : ", ") + std::string(name);
    return fail(error, where + say(msg::kNoFieldColumn, canonical(f), known.c_str()));
  }
  return true;
}

// The columns from the first row: a header (a first field that does not
// begin with a digit), or the positional columns of a headerless file.
// *data_from is the first row that holds a bar.
bool take_columns(const TextTable& t, const std::string& path, Layout* lay, BarTable* table, size_t* data_from,
                  std::string* error) {
  const std::vector<std::string>& f = t.rows[0];
  const std::string where = at_line(path, t.lines[0]);
  if (f[0].empty() || f[0][0] < '0' || f[0][0] > '9') {
    table->names = f;
    *data_from = 1;
    return map_header(f, where, lay, error);
  }
  // Five fields are the least: the time and the four prices.
  if (f.size() < 5) return fail(error, where + say(msg::kHeaderlessShort, static_cast<int>(f.size())));
  const char* kPositional[] = {"date", "open", "high", "low", "close", "volume", "amount"};
  for (size_t i = 0; i < f.size(); ++i) {
    // i counts from 0, so the eighth column, i = 7, is named "col8".
    table->names.push_back(i < 7 ? kPositional[i] : "col" + std::to_string(i + 1));
    // Column i is field i here, because Field begins in the same order as kPositional.
    if (i < 7) lay->column[i] = static_cast<int>(i);
  }
  *data_from = 0;
  return true;
}

// One row as a bar; *when is its time as written (date and clock joined).
bool read_bar(const std::vector<std::string>& f, const std::string& where, const Layout& lay,
              const BarTable& table, QuoteBar* b, std::string* when, bool* clock, std::string* error) {
  if (f.size() != table.names.size())
    return fail(error, where + say(msg::kFieldCount, static_cast<int>(table.names.size()), static_cast<int>(f.size())));
  int64_t t = 0;
  const int c = lay.column[kClock];
  DateStatus st = parse_row_time(f[lay.column[kTime]], c >= 0 ? &f[c] : nullptr, &t, clock, when);
  if (st != DateStatus::kOk) return fail(error, where + date_problem(*when, st));
  *b = QuoteBar{};
  b->time = static_cast<int32_t>(t);
  for (Field fld : {kOpen, kHigh, kLow, kClose, kVolume, kAmount}) {
    int col = lay.column[fld];
    if (col < 0) continue;
    if (empty_price(f, lay) == fld) return fail(error, where + say(msg::kEmptyPrice, table.names[col].c_str()));
    if (!cell_number(f[col], table.names[col], where, &slot(*b, fld), error)) return false;
  }
  return true;
}

// Puts the rows in time order (when sort) and refuses a repeated time or,
// without sort, a row out of order.
bool order_rows(const std::vector<int64_t>& times, const std::vector<std::string>& time_texts, bool sort,
                BarTable* table, std::string* error) {
  // Row numbers are sorted instead of the rows, so one order can be applied to bars, lines and
  // rows alike. Times 30, 10, 20 give the order 1, 2, 0.
  std::vector<size_t> order(times.size());
  std::iota(order.begin(), order.end(), 0);
  // Stable, so rows with equal times stay in file order and the message below names the later line
  // as the repeat.
  if (sort) std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return times[a] < times[b]; });
  for (size_t i = 1; i < order.size(); ++i) {
    size_t prev = order[i - 1], cur = order[i];
    // Comparing neighbours is enough: if each time is greater than the one before, none repeats
    // anywhere.
    if (times[cur] > times[prev]) continue;
    std::string where = at_line(table->path, table->lines[cur]);
    if (times[cur] == times[prev])
      return fail(error, where + say(msg::kTimeRepeats, time_texts[cur].c_str(), table->lines[prev]));
    // Reached only without sort, as sorted neighbours can be equal but not descending.
    return fail(error, where + say(msg::kTimeOrder, time_texts[cur].c_str(), table->lines[prev],
                                   time_texts[prev].c_str()));
  }
  if (!sort) return true;
  // Built member by member: a member added to BarTable must be copied here too, or sorting would
  // lose it.
  BarTable sorted;
  sorted.path = table->path;
  sorted.names = table->names;
  sorted.intraday = table->intraday;
  sorted.notes = table->notes;
  for (size_t i : order) {
    sorted.bars.push_back(table->bars[i]);
    sorted.lines.push_back(table->lines[i]);
    sorted.rows.push_back(table->rows[i]);
  }
  *table = std::move(sorted);
  return true;
}

}  // namespace

bool parse_bars_csv(const std::string& text, const std::string& path, const BarRead& how, BarTable* table,
                    std::string* error) {
  *table = BarTable{};
  table->path = path;
  TextTable t = read_table(text, path);
  table->notes = t.notes;
  if (t.rows.empty()) return fail(error, say(msg::kNoBarsInFile, path.c_str()));
  resolve_index_column(&t, "date");
  Layout lay;
  size_t first = 0;
  if (!take_columns(t, path, &lay, table, &first, error)) return false;
  const int code_col = first > 0 ? find_column(table->names, code_column_names()) : -1;
  if (code_col >= 0) table->code_column = table->names[code_col];
  std::vector<CodeSeen> codes;
  std::vector<int64_t> times;
  std::vector<std::string> time_texts;
  int skipped = 0, first_skipped = 0;
  for (size_t k = first; k < t.rows.size(); ++k) {
    const std::vector<std::string>& f = t.rows[k];
    if (code_col >= 0 && static_cast<size_t>(code_col) < f.size()) note_code(f[code_col], t.lines[k], &codes);
    if (how.skip_empty && f.size() == table->names.size() && empty_price(f, lay) != kExtra) {
      if (skipped++ == 0) first_skipped = t.lines[k];
      continue;
    }
    QuoteBar b;
    std::string when;
    bool clock = false;
    if (!read_bar(f, at_line(path, t.lines[k]), lay, *table, &b, &when, &clock, error)) return false;
    if (clock) table->intraday = true;
    table->bars.push_back(b);
    table->lines.push_back(t.lines[k]);
    table->rows.push_back(f);
    times.push_back(b.time);
    time_texts.push_back(when);
  }
  if (codes.size() > 1) {
    std::string list;
    for (const CodeSeen& c : codes)
      list += (list.empty() ? "" : th::text(msg::kListSeparator)) + say(msg::kCodeFromLine, c.written.c_str(), c.line);
    return fail(error, say(msg::kManyCodes, path.c_str(), table->code_column.c_str(), static_cast<int>(codes.size()),
                           list.c_str()));
  }
  if (!codes.empty()) {
    table->code = codes[0].written;
    table->code_line = codes[0].line;
  }
  if (skipped > 0) table->notes.push_back(say(msg::kEmptyPricesSkipped, path.c_str(), skipped, first_skipped));
  if (table->bars.empty()) return fail(error, say(msg::kNoBarsInFile, path.c_str()));
  return order_rows(times, time_texts, how.sort, table, error);
}

bool parse_bars_csv(const std::string& text, const std::string& path, bool sort, BarTable* table,
                    std::string* error) {
  BarRead how;
  how.sort = sort;
  return parse_bars_csv(text, path, how, table, error);
}

bool column_values(const BarTable& table, const std::string& name, std::vector<float>* out,
                   std::string* error, size_t from) {
  out->clear();
  for (size_t col = 0; col < table.names.size(); ++col) {
    if (!same_name(table.names[col], name)) continue;
    // The bar from which every cell of the column holds something.
    size_t filled_from = table.rows.size();
    while (filled_from > 0 && !empty_cell(table.rows[filled_from - 1][col])) --filled_from;
    // Empty cells before it all (the start of a rolling mean): --start helps.
    bool leading = filled_from < table.rows.size();
    for (size_t i = 0; i < filled_from && leading; ++i) leading = empty_cell(table.rows[i][col]);
    for (size_t i = 0; i < table.rows.size(); ++i) {
      float v = 0;
      const std::string& cell = table.rows[i][col];
      const std::string where = at_line(table.path, table.lines[i]);
      if (i < from) {
        parse_finite_float(cell, &v);
      } else if (empty_cell(cell) && leading && i < filled_from) {
        return fail(error, where + say(msg::kEmptyBeforeStart, table.names[col].c_str(), static_cast<int>(filled_from),
                                       static_cast<int>(filled_from)));
      } else if (!cell_number(cell, table.names[col], where, &v, error)) {
        return false;
      }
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
  return fail(error, say(msg::kNoColumn, name.c_str(), table.path.c_str(), names.c_str()));
}

namespace {

// The most common of the positive steps, the smaller on a tie; 0 for none.
int64_t most_common(const std::vector<int64_t>& steps) {
  std::map<int64_t, size_t> n;
  for (int64_t s : steps)
    if (s > 0) ++n[s];
  int64_t best = 0;
  size_t most = 0;
  for (const auto& [step, c] : n)
    if (c > most) most = c, best = step;
  return best;
}

}  // namespace

int period_of_bars(const BarTable& table) {
  const std::vector<QuoteBar>& b = table.bars;
  if (b.size() < 2) return 0;
  std::vector<int64_t> within_day, days;
  for (size_t i = 1; i < b.size(); ++i) {
    int64_t d0 = b[i - 1].time / 86400 - (b[i - 1].time % 86400 < 0), d1 = b[i].time / 86400 - (b[i].time % 86400 < 0);
    if (d0 == d1)
      within_day.push_back(static_cast<int64_t>(b[i].time) - b[i - 1].time);
    else
      days.push_back(d1 - d0);
  }
  if (!within_day.empty()) {
    const int64_t step = most_common(within_day);
    if (step < 60) return 2;
    static const struct {
      int64_t seconds;
      int period;
    } kMinutes[] = {{60, 3}, {300, 4}, {900, 5}, {1800, 6}, {3600, 7}};
    for (const auto& m : kMinutes)
      if (step == m.seconds) return m.period;
    return 0;
  }
  const int64_t gap = most_common(days);
  if (gap >= 1 && gap <= 4) return 8;
  if (gap >= 5 && gap <= 10) return 9;
  if (gap >= 27 && gap <= 35) return 10;
  return 0;
}

}  // namespace th
