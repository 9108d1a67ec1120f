/*
 * Turns CSV text into dated values, checks a security code, and hands the values to the store's
 * import, wording what comes back. parse_data_rows settles the columns once from the table's first
 * row and then reads the later rows by them, so a single bad row ends the read. import_data takes
 * the rows it produced, with the bare code that parse_security_code leaves, and passes them to
 * vx::import_series. What the import keeps or refuses is decided there; this side only maps its
 * outcome to a message and to the refused and written flags.
 */
#include "cli/import_data.h"

#include <utility>

#include "cli/import_file.h"
#include "cli/messages.h"
#include "frame/file_dump.h"
#include "frame/paths.h"
#include "host/csv_text.h"
#include "host/messages.h"

namespace cli {
namespace {

using th::fail;
using th::say;

// Searched only when no column was named by the caller; a named column replaces this list.
const std::vector<const char*> kValueNames = {"value", "值", "数值"};

// Each index is a position in a row's fields, with -1 for a column the table lacks.
struct Columns {
  size_t count = 0;
  int day = -1, date = -1, clock = -1, value = -1;
  size_t first_row = 0;  // the first row that holds data
};

// The columns from the table's first row (a header, or date,value).
bool take_columns(const th::TextTable& t, const std::string& path, const std::string& column, Columns* c,
                  std::string* error) {
  const std::vector<std::string>& f = t.rows[0];
  const std::string where = th::at_line(path, t.lines[0]);
  c->count = f.size();
  // An empty first cell counts as a header, and testing for it first keeps f[0][0] off an empty
  // string. `2024-01-02` starts data; `day` starts a header.
  const bool header = f[0].empty() || f[0][0] < '0' || f[0][0] > '9';
  if (!column.empty()) {
    std::string names;
    for (const std::string& n : f) names += (names.empty() ? "" : ", ") + n;
    // Without a header there are no names to search, so a named column then fails and the message
    // shows "-" as the list.
    c->value = header ? th::find_column(f, {column.c_str()}) : -1;
    if (c->value < 0) return fail(error, where + say(msg::kNoNamedColumn, column.c_str(), header ? names.c_str() : "-"));
  }
  if (!header) {
    if (f.size() != 2) return fail(error, where + say(msg::kDateValueFields, static_cast<int>(f.size())));
    c->date = 0;
    c->value = 1;
    return true;
  }
  c->first_row = 1;
  c->day = th::find_column(f, {"day"});
  c->date = th::find_column(f, th::date_column_names());
  c->clock = th::find_column(f, th::clock_column_names());
  // A lone time column holds the whole time; beside a date column, the clock.
  if (c->date < 0) std::swap(c->date, c->clock);
  if (column.empty()) c->value = th::find_column(f, kValueNames);
  // A day column is enough by itself; a date column is required only when there is none.
  int when = c->day >= 0 ? c->day : c->date;
  if (when < 0) return fail(error, where + th::text(msg::kNoDateColumn));
  // With two columns, when is 0 or 1, so 1 - when is the other one: a date in column 1 makes
  // column 0 the value.
  if (c->value < 0 && f.size() == 2) c->value = 1 - when;
  if (c->value < 0) return fail(error, where + th::text(msg::kNoValueColumn));
  return true;
}

// One data row; false with the message for a bad one. *empty: the value
// cell is empty (and nothing else is wrong before it).
bool read_row(const std::vector<std::string>& f, const std::string& where, const Columns& c, DataRow* row,
              bool* empty, std::string* error) {
  *empty = false;
  // This check comes first because it makes all the indexes in Columns valid for this row.
  if (f.size() != c.count)
    return fail(error, where + say(th::msg::kFieldCount, static_cast<int>(c.count), static_cast<int>(f.size())));
  if (c.date >= 0) {
    bool clock;
    std::string when;
    th::DateStatus st = th::parse_row_time(f[c.date], c.clock >= 0 ? &f[c.clock] : nullptr, &row->time, &clock, &when);
    if (st != th::DateStatus::kOk) return fail(error, where + th::date_problem(when, st));
    row->day = vx::day_of(row->time);
  }
  if (c.day >= 0) {
    long long day;
    // 1704153600 is 19724 * 86400 and passes; one second more leaves a remainder of 1 and is
    // refused.
    if (!th::parse_int(f[c.day], &day) || day % 86400 != 0)
      return fail(error, where + say(msg::kNotWholeDay, f[c.day].c_str()));
    // Compared at full width, before the cast to 32 bits below.
    if (c.date >= 0 && day != row->day)
      return fail(error, where + say(msg::kDayIsNotDate, f[c.day].c_str(), f[c.date].c_str()));
    row->day = static_cast<int32_t>(day);
    // With a date column, time keeps the clock read above; only a lone day column sets it to the
    // start of the day.
    if (c.date < 0) row->time = day;
  }
  if (th::parse_finite_float(f[c.value], &row->value)) return true;
  *empty = th::empty_cell(f[c.value]);
  // An empty cell also fails with a message; the caller decides whether to drop the row instead.
  return fail(error, where + say(*empty ? msg::kEmptyValue : msg::kNotFiniteValue, f[c.value].c_str()));
}

}  // namespace

// *error has meaning only after false, since a skipped row leaves its message there. The notes are
// filled before the first failure can occur, so a caller can show them either way.
bool parse_data_rows(const std::string& text, const std::string& path, std::vector<DataRow>* rows,
                     std::string* error, DataRead* how) {
  rows->clear();
  DataRead none;
  // A local stands in for a null how, so the code below can use it without testing.
  if (!how) how = &none;
  th::TextTable t = th::read_table(text, path);
  how->notes = t.notes;
  how->skipped = 0;
  if (t.rows.empty()) return fail(error, say(msg::kNoRows, path.c_str()));
  // Has to run before take_columns, which looks up names in the header this may change.
  th::resolve_index_column(&t, "date");
  Columns c;
  if (!take_columns(t, path, how->column, &c, error)) return false;
  for (size_t k = c.first_row; k < t.rows.size(); ++k) {
    DataRow row{0, 0, 0, t.lines[k]};
    bool empty;
    if (!read_row(t.rows[k], th::at_line(path, t.lines[k]), c, &row, &empty, error)) {
      // empty is set only by the last check of read_row, so a row with a bad date is refused even
      // under skip_empty.
      if (!(empty && how->skip_empty)) return false;
      ++how->skipped;
      continue;
    }
    rows->push_back(row);
  }
  // Catches a header with nothing below it, and a table whose rows were all skipped.
  if (rows->empty()) return fail(error, say(msg::kNoRows, path.c_str()));
  return true;
}

// *code is written only on success. The message quotes the text as typed, prefix included.
bool parse_security_code(const std::string& text, bool is_index, std::string* code, std::string* error) {
  std::string prefix, c;
  th::split_code_form(text, &prefix, &c);
  const bool digits_only = !c.empty() && c.find_first_not_of("0123456789") == std::string::npos;
  const bool host_code = c.size() >= 4 && c.size() <= 6 && c[0] >= '0' && c[0] <= '9' &&
                         c.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") ==
                             std::string::npos;
  // Tested before the general check so that a shortened code gets the message that explains its
  // cause.
  if (th::lost_leading_zeros(c)) return fail(error, say(msg::kLostZeros, text.c_str(), static_cast<int>(c.size())));
  // Pure digits need a length of 5 or 6, so 6000 is refused although host_code holds for it;
  // 1A0001 passes through host_code.
  if (digits_only ? c.size() != 5 && c.size() != 6 : !host_code)
    return fail(error, say(msg::kNotACode, text.c_str()));
  if (!prefix.empty()) {
    const char* rule = vx::market_prefix(c.c_str(), is_index, vx::PrefixForm::kFull);
    if (prefix != rule) {
      // Tries the index rule only to word a hint: if the prefix typed would fit an index, the
      // message suggests --index.
      const bool index = !is_index && prefix == vx::market_prefix(c.c_str(), true, vx::PrefixForm::kFull);
      return fail(error, say(msg::kPrefixNotTheRule, text.c_str(), c.c_str(), (rule + c).c_str(),
                             is_index ? th::text(msg::kAsIndex) : "", (prefix + c).c_str()) +
                             (index ? th::text(msg::kIsItAnIndex) : ""));
    }
  }
  *code = c;
  return true;
}

namespace {

std::string day_text(int32_t day) { return vx::civil_text(day, false); }

// The lines of a written import: what readdata will return, and what the
// user should know about the rows.
std::string summary(const vx::SeriesImportResult& r, size_t rows) {
  const vx::SeriesPlan& p = r.plan;
  std::string s = say(msg::kImported, static_cast<int>(rows), r.path.c_str(), static_cast<int>(p.records.size()));
  if (p.kept) s += say(msg::kKeptFromFile, static_cast<int>(p.kept));
  s += "\n";
  // front() and back() below need at least one record.
  if (!p.records.empty())
    s += say(msg::kReaddataReturns, static_cast<int>(p.records.size()), day_text(p.records.front().day).c_str(),
             day_text(p.records.back().day).c_str()) + "\n";
  if (p.replaced) s += say(msg::kRowsReplaced, static_cast<int>(p.replaced)) + "\n";
  if (p.cut) s += say(msg::kRowsCut, static_cast<int>(p.cut)) + "\n";
  if (p.zeros) s += say(msg::kZerosShownAsNone, static_cast<int>(p.zeros)) + "\n";
  // readdata cannot tell a file of exactly its limit from a longer one.
  if (p.records.size() == vx::kMaxRecords)
    s += say(msg::kAtReadLimit, static_cast<int>(vx::kMaxRecords), static_cast<int>(vx::kMaxRecords - 1)) + "\n";
  return s;
}

}  // namespace

ImportResult import_data(const DataImport& what, const std::vector<DataRow>& rows) {
  vx::SeriesImport in;
  in.set = what.set;
  in.code = what.code;
  in.is_index = what.is_index;
  in.merge = what.merge;
  in.replace = what.replace;
  in.daily = what.daily;
  in.last = what.last;
  std::vector<vx::SeriesRow> series;
  // Only time and value go to the store; the row's day and line stay behind.
  for (const DataRow& row : rows) series.push_back(vx::SeriesRow{row.time, row.value});
  vx::SeriesImportResult r = vx::import_series(in, series);
  ImportResult out;
  out.path = r.path;
  out.records = r.plan.records.size();
  out.kept = r.plan.kept;
  const int set = static_cast<int>(what.set), n = static_cast<int>(r.plan.records.size());
  // Assumed true, then cleared for a written file and for file trouble. The import command turns
  // refused into exit code 3 and other failures into 4, so a new file failure has to clear it as
  // well.
  out.refused = true;
  switch (r.outcome) {
    case vx::SeriesOutcome::kWritten:
      out.refused = false;
      out.written = true;
      out.summary = summary(r, rows.size());
      if (!r.previous_path.empty())
        out.summary += say(msg::kPreviousKept, static_cast<int>(r.old_records.size()), r.previous_path.c_str(),
                           r.previous_path.c_str(), r.path.c_str()) + "\n";
      break;
    case vx::SeriesOutcome::kOneRecordSet:
      out.message = say(msg::kOneRecordSet, set, n);
      break;
    case vx::SeriesOutcome::kIntradayRows:
      out.message = say(msg::kIntradayRows, day_text(r.plan.crowded_day).c_str(), static_cast<int>(r.plan.crowded_rows));
      break;
    case vx::SeriesOutcome::kTooMany:
      out.message = say(msg::kTooManyRecords, n, static_cast<int>(vx::kMaxRecords), static_cast<int>(vx::kMaxRecords));
      break;
    // Reads the first and last old record, so this outcome requires old_records to be non-empty.
    case vx::SeriesOutcome::kHoldsHistory:
      out.message = say(msg::kHoldsHistory, r.path.c_str(), static_cast<int>(r.old_records.size()),
                        day_text(r.old_records.front().day).c_str(), day_text(r.old_records.back().day).c_str(),
                        vx::previous_data_path(r.path).c_str());
      break;
    case vx::SeriesOutcome::kWouldShrink:
      out.message = say(msg::kWouldShrink, n, r.path.c_str(), static_cast<int>(r.old_records.size()),
                        vx::previous_data_path(r.path).c_str());
      break;
    case vx::SeriesOutcome::kBackupFailed:
      out.refused = false;
      out.message = say(msg::kBackupFailed, vx::previous_data_path(r.path).c_str(), r.path.c_str());
      break;
    case vx::SeriesOutcome::kPathTooLong:
      out.refused = false;
      out.message = say(msg::kDataPathTooLong, set, what.code.c_str());
      break;
    case vx::SeriesOutcome::kFolderNotMade:
      out.refused = false;
      out.message = say(msg::kFolderNotMade, r.path.c_str());
      break;
    case vx::SeriesOutcome::kFileFailed:
      out.refused = false;
      out.message = update_problem(r.file_status, r.path);
      break;
  }
  return out;
}

}  // namespace cli
