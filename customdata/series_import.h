// The import of a whole series into a numbered data set, with the rules of
// the store: what a data set keeps (one record for sets 10 and below, one
// record a day for the others) and what readdata reads back (the first
// kMaxRecords records). An import that the store would not keep whole is
// refused before anything is written, and says why; one that is kept says
// what readdata will return. Plain code over Env.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "customdata/data_file.h"
#include "frame/file.h"

namespace vx {

// One dated value brought in from outside, in the order of its file.
struct SeriesRow {
  int64_t time;  // the host's time: a whole day, or a day and a clock time
  float value;
};

// How rows of one day with clock times (intraday rows) become the day's one
// record.
enum class DailyFold {
  kNone,  // not at all: several such rows on a day refuse the import
  kLast,  // the value of the day's latest row
  kMean,  // the mean of the day's rows
};

struct SeriesImport {
  long long set = 0;
  std::string code;  // bare code
  bool is_index = false;
  bool merge = false;     // keep the records of the days the rows do not name
  bool replace = false;   // the rows may drop records of the file (its previous
                          // content is kept beside it)
  DailyFold daily = DailyFold::kNone;
  size_t last = 0;        // keep only the newest `last` records (0: all)
};

enum class SeriesOutcome {
  kWritten,
  kOneRecordSet,   // the set keeps one record, the import has more
  kIntradayRows,   // several rows of one day, not folded
  kTooMany,        // more records than readdata reads
  kHoldsHistory,   // the file holds records, and neither merge nor replace was asked
  kWouldShrink,    // merge, yet fewer records than the file holds (last), without replace
  kBackupFailed,   // the previous content could not be kept beside the file
  kPathTooLong,    // the data file's path cannot be built
  kFolderNotMade,  // the data set folder cannot be made (its parent is missing)
  kFileFailed,     // the file's update failed (file_status says how)
};

// What the file will hold after the import, and how it came about.
struct SeriesPlan {
  std::vector<DataRecord> records;  // in day order
  size_t kept = 0;        // records of the old file kept (merge)
  size_t replaced = 0;    // rows a later row of the same day or time replaced
  size_t cut = 0;         // records left out by `last`
  size_t zeros = 0;       // records of value 0: readdata shows them as no value
  int32_t crowded_day = 0;   // kIntradayRows: the first day with several rows,
  size_t crowded_rows = 0;   // and how many
};

// The plan for rows on top of the old file's records (used with merge),
// and whether the store keeps it whole. Rows of the same time: the later in
// the file wins; date-only rows of one day likewise.
SeriesOutcome plan_series(const SeriesImport& what, const std::vector<SeriesRow>& rows,
                          const std::vector<DataRecord>& old_records, SeriesPlan* plan);

// The name of the previous content of a data file that an import with
// replace keeps beside it: the file's name followed by ".bak", which no
// reader of data files opens. One generation: the next such import writes
// over it.
std::string previous_data_path(const std::string& path);

struct SeriesImportResult {
  SeriesOutcome outcome = SeriesOutcome::kPathTooLong;
  std::string path;  // the data file (GBK); the folder alone for kFolderNotMade
  std::string previous_path;          // where the previous content was kept (replace), or ""
  std::vector<DataRecord> old_records;  // what the file held before
  FileStatus file_status = FileStatus::kDone;
  SeriesPlan plan;
};

// Builds the data file's path as savedata does (making the data set
// folder), plans the import against the file under its lock and, when the
// plan is kept whole, writes the new content beside the file and renames it
// into place. A file that holds records is never left with fewer without
// replace: without merge or replace such a file is refused (kHoldsHistory);
// with replace its previous content is first kept at previous_data_path.
// Nothing is changed unless the outcome is kWritten.
SeriesImportResult import_series(const SeriesImport& what, const std::vector<SeriesRow>& rows);

}  // namespace vx
