// The values of one row of the host's alert list, from its cell texts.
// Plain code (the clock comes from Env).
#pragma once

#include <cstddef>
#include <cstdint>

namespace vx {

// Texts of the four cells of an alert row: code, kind, time, value.
struct AlertRowValues {
  char code[7];   // the first 6 characters of column 0
  char kind[20];  // column 1, at most 19 bytes (a longer text is cut)
  int64_t time;   // ParseAlertTime of column 2
  float time_value;   // the value stored under "预警价格_" (see alert_time_value)
  float cell3_value;  // column 3 read as a decimal number
};

// The local time the column-2 text names, "MM-DD hh:mm" with the second at
// characters 11-12 when present: the current year and daylight-saving flag,
// month from characters 0-1, day 3-4, hour 6-7, minute 9-10, second 11-12,
// each a whole number of its leading digits (0 when there are none, and the
// text's end ends every field), carried over as mktime does.
int64_t ParseAlertTime(const char* text);

// The number stored under "预警价格_": the alert's time of day as hhmmss
// (hour * 10000 + minute * 100 + second) of the local time that
// ParseAlertTime gives, so 10:30 becomes 103000, the form the clock exports
// use. The text carries no price; of the numbers it holds, the time of day
// is the one a formula can compare with the bars, and it is exact in a
// float. -1 when the time cannot be broken down.
float alert_time_value(int64_t alert_time);

// The leading decimal number of a text (blanks, an optional sign, digits,
// an optional fraction); 0 when there is none.
double leading_decimal(const char* text);

// All values of a row from its four cell texts.
void alert_row_values(const char* const cells[4], AlertRowValues* out);

}  // namespace vx
