// vxhost import data: dated values from a CSV file become the custom data
// file of a numbered data set through the store's import (customdata/
// series_import.h), which keeps them exactly as savedata would have after
// one call per day in date order, or refuses what the data set would not
// keep. This side reads the rows and words the outcome. Plain code over Env.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "customdata/series_import.h"

namespace cli {

struct DataRow {
  int64_t time;  // the date (and clock time) as the host's time
  int32_t day;   // its whole day, as savedata stores it
  float value;
  int line;      // line of the CSV file
};

// The rows of a CSV text (comma, tab or semicolon parted; a title line and
// a footer left out with a note in *notes): date,value lines, with an
// optional header line (a first line whose first field does not begin with
// a digit), or the CSV that `vxhost dump --csv` writes for a data file
// (index,day,date,value; the day in seconds wins, and must agree with the
// date when both are given). A header names the date column date/日期 (or
// time, trade_date, ...), the day column day and the value column
// value/值/数值; with two columns the one that is not the date is the
// value; how->column names it in a frame of many columns (收盘, close). An unnamed first column (a pandas index) is the date column when
// it holds dates and is left out when it holds row numbers. Dates take the
// forms of th::parse_date_time. skip_empty: a row whose value cell is empty
// is left out (counted in *skipped) instead of refused. False, with
// "PATH:LINE: why", for the first bad line (an unreadable or impossible
// date, a day that is not a whole day, a value that is not a finite number,
// a wrong number of fields) or when there is no row at all.
struct DataRead {
  std::string column;  // the value column by its header name (GBK; ASCII letters without case), or ""
  bool skip_empty = false;
  std::vector<std::string> notes;
  size_t skipped = 0;
};
bool parse_data_rows(const std::string& text, const std::string& path, std::vector<DataRow>* rows,
                     std::string* error, DataRead* how = nullptr);

// The security code a command line or a file gives: SH600000, sh600000,
// 600000.SH or 600000 (th::split_code_form). The code itself is five or six
// digits, or (the host's own index codes, such as 1A0001) four to six
// letters and digits beginning with a digit. A prefix must be the one the
// host's market rule gives the code (full form), and is taken off. False,
// with a message, otherwise; *code is the bare code.
bool parse_security_code(const std::string& text, bool is_index, std::string* code, std::string* error);

struct DataImport {
  long long set = 0;
  std::string code;  // bare code
  bool is_index = false;
  bool merge = false;
  bool replace = false;  // may drop the file's records; its previous content is kept
  vx::DailyFold daily = vx::DailyFold::kNone;
  size_t last = 0;  // --last N (0: all)
};

struct ImportResult {
  bool written = false;
  bool refused = false;  // the data set would not keep the rows whole (exit 3)
  std::string path;      // the file imported into (GBK)
  std::string message;   // why nothing was written
  std::string summary;   // what was written and what readdata will return
  size_t records = 0;    // records in the file afterwards
  size_t kept = 0;       // records of the old file kept (merge)
};

// Imports the rows through the store and words its outcome.
ImportResult import_data(const DataImport& what, const std::vector<DataRow>& rows);

}  // namespace cli
