#include "cli/import_data.h"

#include <cstring>
#include <map>

#include "cli/import_file.h"
#include "frame/env.h"
#include "frame/paths.h"
#include "frame/text.h"
#include "host/csv_text.h"

namespace cli {
namespace {

bool fail(std::string* error, const std::string& text) {
  *error = text;
  return false;
}

const std::vector<const char*> kDateNames = {"date", "日期", "time", "时间", "datetime", "trade_date", "交易日期"};
const std::vector<const char*> kValueNames = {"value", "值", "数值"};

}  // namespace

bool parse_data_rows(const std::string& text, const std::string& path, std::vector<DataRow>* rows,
                     std::string* error) {
  rows->clear();
  std::vector<std::string> lines = th::text_lines(text);
  size_t columns = 0;
  int day_col = -1, date_col = -1, value_col = -1;
  for (size_t k = 0; k < lines.size(); ++k) {
    const int line_no = static_cast<int>(k) + 1;
    const std::string where = th::at_line(path, line_no);
    if (th::blank_line(lines[k])) continue;
    std::vector<std::string> f = th::split_csv_line(lines[k]);
    if (columns == 0) {
      columns = f.size();
      bool header = f[0].empty() || f[0][0] < '0' || f[0][0] > '9';
      if (!header) {
        if (f.size() != 2) return fail(error, where + "expected date,value, found " + std::to_string(f.size()) + " fields");
        date_col = 0;
        value_col = 1;
      } else {
        day_col = th::find_column(f, {"day"});
        date_col = th::find_column(f, kDateNames);
        value_col = th::find_column(f, kValueNames);
        int when = day_col >= 0 ? day_col : date_col;
        if (when < 0) return fail(error, where + "the header names no date column (date, 日期, day)");
        if (value_col < 0 && f.size() == 2) value_col = 1 - when;
        if (value_col < 0) return fail(error, where + "the header names no value column (value, 值)");
        continue;
      }
    }
    if (f.size() != columns)
      return fail(error, where + "expected " + std::to_string(columns) + " fields, found " + std::to_string(f.size()));
    DataRow row{0, 0, line_no};
    if (date_col >= 0) {
      int64_t t;
      bool clock;
      th::DateStatus st = th::parse_date_time(f[date_col], &t, &clock);
      if (st != th::DateStatus::kOk) return fail(error, where + th::date_problem(f[date_col], st));
      row.day = vx::day_of(t);
    }
    if (day_col >= 0) {
      long long day;
      if (!th::parse_int(f[day_col], &day) || day % 86400 != 0)
        return fail(error, where + "the day '" + f[day_col] + "' is not a whole day in seconds (a multiple of 86400)");
      if (date_col >= 0 && day != row.day)
        return fail(error, where + "the day " + f[day_col] + " is not the date " + f[date_col]);
      row.day = static_cast<int32_t>(day);
    }
    if (!th::parse_finite_float(f[value_col], &row.value))
      return fail(error, where + "the value '" + f[value_col] + "' is not a finite number");
    rows->push_back(row);
  }
  if (rows->empty()) return fail(error, path + ": no rows in the file");
  return true;
}

std::vector<vx::DataRecord> records_after_import(const std::vector<DataRow>& rows,
                                                 const std::vector<vx::DataRecord>& kept, bool single) {
  // Days in order; of the entries of one day the last wins: the rows in
  // file order after the kept records.
  std::map<int32_t, float> days;
  for (const vx::DataRecord& r : kept) days[r.day] = r.value;
  for (const DataRow& r : rows) days[r.day] = r.value;
  std::vector<vx::DataRecord> out;
  for (const auto& [day, value] : days) out.push_back(vx::DataRecord{day, value});
  if (single && out.size() > 1) out.erase(out.begin(), out.end() - 1);
  return out;
}

bool parse_security_code(const std::string& text, bool is_index, std::string* code, std::string* error) {
  std::string c = text;
  for (const char* p : {"SH", "SZ", "HK", "B$"}) {
    if (c.size() > 2 && th::same_name(c.substr(0, 2), p)) {
      std::string bare = c.substr(2);
      const char* rule = vx::market_prefix(bare.c_str(), is_index, vx::PrefixForm::kFull);
      if (!th::same_name(p, rule))
        return fail(error, "the code " + text + ": by the host's market rule " + bare + " is " + rule + bare +
                               (is_index ? " (as an index)" : "") + ", not " + p + bare);
      c = bare;
      break;
    }
  }
  if (c.empty() || c.size() > 16 || c.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") != std::string::npos)
    return fail(error, "the code '" + text + "' is not a security code (letters and digits, such as 600000 or 00700)");
  *code = c;
  return true;
}

ImportResult import_data(const DataImport& what, const std::vector<DataRow>& rows) {
  ImportResult r;
  char path[vx::kPathCap];
  if (!vx::make_selfdata_fn(path, what.set, what.code.c_str(), what.is_index)) {
    r.message = "the path of data set " + std::to_string(what.set) + " for " + what.code + " cannot be built (too long?)";
    return r;
  }
  r.path = path;
  // When the data set folder cannot be made (its parent folder SelfData is
  // missing) the builder leaves the folder alone in the buffer.
  std::string file = std::string(vx::market_prefix(what.code.c_str(), what.is_index, vx::PrefixForm::kFull)) +
                     what.code + ".dat";
  if (r.path.size() <= file.size() || r.path.compare(r.path.size() - file.size(), file.size(), file) != 0 ||
      r.path[r.path.size() - file.size() - 1] != '\\') {
    r.message = "cannot make the data set folder " + r.path + " (is its parent folder missing?)";
    return r;
  }
  std::vector<vx::DataRecord> recs;
  UpdateStatus st = update_file(path, [&](bool, const std::string& old, std::string* updated) {
    std::vector<vx::DataRecord> kept;
    if (what.merge) kept = vx::decode_records(old.data(), old.size(), old.size());
    recs = records_after_import(rows, kept, what.set <= 10);
    updated->assign(recs.size() * vx::kRecordBytes, '\0');
    for (size_t i = 0; i < recs.size(); ++i)
      vx::encode_record(recs[i], reinterpret_cast<unsigned char*>(&(*updated)[i * vx::kRecordBytes]));
  });
  if (st != UpdateStatus::kWritten) {
    r.message = update_problem(st, r.path);
    return r;
  }
  r.written = true;
  r.records = recs.size();
  std::map<int32_t, bool> named;
  for (const DataRow& row : rows) named[row.day] = true;
  for (const vx::DataRecord& rec : recs)
    if (!named.count(rec.day)) ++r.kept;
  return r;
}

}  // namespace cli
