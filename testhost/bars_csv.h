// Bars from a CSV file: date or date-time, open, high, low, close, volume,
// amount, then any further columns (series a call may pass as argument 1).
// An optional first line names the columns. Dates are the host's bar
// times: the wall-clock fields taken as seconds since 1970 (a daily bar is a
// whole day).
#pragma once

#include <string>
#include <vector>

#include "frame/callinfo.h"

namespace th {

struct BarTable {
  std::vector<QuoteBar> bars;
  std::vector<std::string> names;            // all columns, by position
  std::vector<std::vector<float>> columns;   // every column as floats (time too)
  bool intraday = false;                     // some date carried a clock time
};

// Parses "YYYY-MM-DD" or "YYYY-MM-DD HH:MM[:SS]" into host time; false when
// the text is not such a date.
bool parse_bar_time(const std::string& text, int64_t* out, bool* has_clock);

// False with a message naming the line when the file is missing or malformed.
bool load_bars_csv(const std::string& path, BarTable* table, std::string* error);

// The values of a named column ("open", "close", "volume", or an extra
// column's name); false when there is none.
bool column_by_name(const BarTable& table, const std::string& name, std::vector<float>* out);

}  // namespace th
