/*
 * Turns dated rows into a data set's daily records and writes them to its file, or refuses with a
 * reason. plan_series touches no file: it merges rows of equal time, groups them by day, lays the
 * days over any old records and then checks the result against the set's limits. import_series
 * builds the path and runs that plan inside the update_file callback, so the records it compares
 * with are those being replaced. Ordered maps keep the records in day order throughout.
 */
#include "customdata/series_import.h"

#include <algorithm>
#include <map>

#include "frame/paths.h"
#include "frame/text.h"

namespace vx {
namespace {

// The rows as one value a time: of rows of the same time the later in the
// file wins. *replaced counts the rows that lost.
std::map<int64_t, float> by_time(const std::vector<SeriesRow>& rows, size_t* replaced) {
  std::map<int64_t, float> out;
  for (const SeriesRow& r : rows) {
    // insert leaves an existing entry alone, so a repeated time needs the assignment below for the
    // later row to win.
    auto [it, added] = out.insert({r.time, r.value});
    if (!added) {
      it->second = r.value;
      ++*replaced;
    }
  }
  return out;
}

}  // namespace

std::string previous_data_path(const std::string& path) { return path + ".bak"; }

SeriesOutcome plan_series(const SeriesImport& what, const std::vector<SeriesRow>& rows,
                          const std::vector<DataRecord>& old_records, SeriesPlan* plan) {
  *plan = SeriesPlan{};
  // The rows' days: one value each, or a fold of the day's values.
  struct Day {
    float last = 0;
    double sum = 0;
    size_t n = 0;
  };
  std::map<int32_t, Day> days;
  for (const auto& [time, value] : by_time(rows, &plan->replaced)) {
    // Clock times of one day share a key: day + 34200 and day + 54000 both land on day, giving n =
    // 2.
    Day& d = days[day_of(time)];
    d.last = value;  // times come in order: the day's latest is the last
    d.sum += value;
    ++d.n;
  }
  // Old records go in first so that a day the rows name overwrites its old value.
  std::map<int32_t, float> file;
  if (what.merge)
    for (const DataRecord& r : old_records) file[r.day] = r.value;
  for (const auto& [day, d] : days) {
    // Only the first crowded day is noted; planning goes on, so the plan's counts are filled even
    // when refused.
    if (d.n > 1 && what.daily == DailyFold::kNone && plan->crowded_rows == 0) {
      plan->crowded_day = day;
      plan->crowded_rows = d.n;
    }
    file[day] = what.daily == DailyFold::kMean ? static_cast<float>(d.sum / static_cast<double>(d.n)) : d.last;
  }
  for (const auto& [day, value] : file) {
    plan->records.push_back(DataRecord{day, value});
    if (!days.count(day)) ++plan->kept;
  }
  // The oldest go: 5 records with last = 3 give cut = 2. The kept count was taken before this and
  // may include records cut here.
  if (what.last > 0 && plan->records.size() > what.last) {
    plan->cut = plan->records.size() - what.last;
    plan->records.erase(plan->records.begin(), plan->records.begin() + static_cast<long>(plan->cut));
  }
  for (const DataRecord& r : plan->records)
    if (r.value == 0) ++plan->zeros;
  if (plan->crowded_rows > 0) return SeriesOutcome::kIntradayRows;
  if (keeps_one_record(what.set) && plan->records.size() > 1) return SeriesOutcome::kOneRecordSet;
  if (plan->records.size() > kMaxRecords) return SeriesOutcome::kTooMany;
  return SeriesOutcome::kWritten;
}

SeriesImportResult import_series(const SeriesImport& what, const std::vector<SeriesRow>& rows) {
  SeriesImportResult r;
  char path[kPathCap];
  SelfDataPath built = make_selfdata_fn(path, what.set, what.code.c_str(), what.is_index);
  r.path = path;
  // The outcome still has its default, kPathTooLong.
  if (built == SelfDataPath::kTooLong) return r;
  if (built == SelfDataPath::kFolderNotMade) {
    r.outcome = SeriesOutcome::kFolderNotMade;
    return r;
  }
  r.outcome = SeriesOutcome::kWritten;
  FileStatus st = update_file(path, [&](const FileView& view) {
    std::string old;
    if (view.exists() && !view.read_all(&old)) return FileEdit::unreadable();
    r.old_records = decode_records(old.data(), old.size(), old.size());
    // Without merge the plan ignores the old records, but the checks below still need them.
    r.outcome = plan_series(what, rows, what.merge ? r.old_records : std::vector<DataRecord>{}, &r.plan);
    if (r.outcome != SeriesOutcome::kWritten) return FileEdit::none();
    if (!r.old_records.empty() && !what.merge && !what.replace) {
      r.outcome = SeriesOutcome::kHoldsHistory;
      return FileEdit::none();
    }
    // Reached by merge with a small last, or when old records repeating a day collapse into one.
    if (!what.replace && r.plan.records.size() < r.old_records.size()) {
      r.outcome = SeriesOutcome::kWouldShrink;
      return FileEdit::none();
    }
    if (what.replace && !old.empty()) {
      const std::string previous = previous_data_path(path);
      if (replace_file(previous.c_str(), old.data(), old.size()) != FileStatus::kDone) {
        r.outcome = SeriesOutcome::kBackupFailed;
        return FileEdit::none();
      }
      r.previous_path = previous;
    }
    std::string bytes(r.plan.records.size() * kRecordBytes, '\0');
    for (size_t i = 0; i < r.plan.records.size(); ++i)
      encode_record(r.plan.records[i], reinterpret_cast<unsigned char*>(&bytes[i * kRecordBytes]));
    return FileEdit::replace(std::move(bytes));
  });
  r.file_status = st;
  if (st != FileStatus::kDone) r.outcome = SeriesOutcome::kFileFailed;
  return r;
}

}  // namespace vx
