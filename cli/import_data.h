// vxhost import data: dated values from a CSV file become the custom data
// file of a numbered data set, exactly as savedata would have left it after
// being called once for each row in date order. Plain code over Env.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "customdata/data_file.h"

namespace cli {

struct DataRow {
  int32_t day;  // a whole day, as savedata stores it
  float value;
  int line;     // line of the CSV file
};

// The rows of a CSV text: date,value lines, with an optional header line
// (a first line whose first field does not begin with a digit), or the CSV
// that `vxhost dump --csv` writes for a data file (index,day,date,value; the
// day in seconds wins, and must agree with the date when both are given).
// A header names the date column date/日期 (or time, trade_date, ...), the
// day column day and the value column value/值/数值; with two columns the
// one that is not the date is the value. Dates take the forms of
// th::parse_date_time; a date with a clock time counts for its day. False,
// with "PATH:LINE: why", for the first bad line (an unreadable or
// impossible date, a day that is not a whole day, a value that is not a
// finite number, a wrong number of fields) or when there is no row at all.
bool parse_data_rows(const std::string& text, const std::string& path, std::vector<DataRow>* rows,
                     std::string* error);

// The file's records after the import: the rows in date order, one record
// per day (of two rows of one day the later in the file wins); with kept (the records of the existing file, when merging) every
// kept day the rows do not name stays, in date order with the rest. single
// (data sets 10 and below) keeps only the last record.
std::vector<vx::DataRecord> records_after_import(const std::vector<DataRow>& rows,
                                                 const std::vector<vx::DataRecord>& kept, bool single);

// The security code a command line gives: letters and digits, optionally
// behind its market prefix in the full form (SH600000), which must then be
// the prefix the market rule gives. False, with a message, otherwise; *code
// is the bare code.
bool parse_security_code(const std::string& text, bool is_index, std::string* code, std::string* error);

struct DataImport {
  long long set = 0;
  std::string code;  // bare code
  bool is_index = false;
  bool merge = false;
};

struct ImportResult {
  bool written = false;
  std::string path;     // the file imported into (GBK)
  std::string message;  // what was done, or why nothing was
  size_t records = 0;   // records in the file afterwards
  size_t kept = 0;      // records of the old file kept (merge)
};

// Builds the data set's path as savedata does (creating the data set folder
// when missing), reads the existing file when merging, and writes the new
// content beside the file and renames it into place. Nothing is changed when
// anything fails.
ImportResult import_data(const DataImport& what, const std::vector<DataRow>& rows);

}  // namespace cli
