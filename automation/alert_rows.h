// The values of one row of the host's alert list, from its cell texts.
// Plain code (the clock comes from Env). The list shows the exchange's
// clock, so its times are bar times (frame/exchange_time.h): an alert's
// stored day is its Beijing date on every machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <atomic>

namespace vx {

// Texts of the four cells of an alert row: code, kind, time, value.
struct AlertRowValues {
  char code[7];   // the first 6 characters of column 0
  char kind[20];  // column 1, at most 19 bytes (a longer text is cut)
  int64_t time;   // ParseAlertTime of column 2: a bar time
  float time_value;   // the value stored under "预警价格_" (see alert_time_value)
  float cell3_value;  // column 3 read as a decimal number
};

// The bar time the column-2 text names on the exchange's clock, "MM-DD
// hh:mm" with the second at characters 11-12 when present: the current
// year of the exchange's clock, month from characters 0-1, day 3-4, hour
// 6-7, minute 9-10, second 11-12, each a whole number of its leading digits
// (0 when there are none, and the text's end ends every field), carried
// over as mktime does.
int64_t ParseAlertTime(const char* text);

// The number stored under "预警价格_": the alert's time of day as hhmmss
// (hour * 10000 + minute * 100 + second) of the bar time that
// ParseAlertTime gives, so 10:30 becomes 103000, the form the clock exports
// use. The text carries no price; of the numbers it holds, the time of day
// is the one a formula can compare with the bars, and it is exact in a
// float.
float alert_time_value(int64_t alert_time);

// The leading decimal number of a text (blanks, an optional sign, digits,
// an optional fraction); 0 when there is none.
double leading_decimal(const char* text);

// All values of a row from its four cell texts.
void alert_row_values(const char* const cells[4], AlertRowValues* out);

// Which rows of the host's alert list a reading pass reads: the rows added
// since the rows already taken (a list shorter than those is a new list,
// read from its first row), by one pass at a time. Safe for calls from
// several threads. A pass counts the list's rows after it began, so no
// pass ever works from a count older than the rows another one took.
class AlertRowCursor {
 public:
  // Starts a pass. False while another pass runs: that pass reads the new
  // rows, and waiting for it would only hold this caller.
  bool begin();
  // For the running pass: the first row to read of a list that now holds n
  // rows; n when nothing is new.
  int first_new(int n) const;
  // Ends the running pass: the rows before next count as taken, the rows
  // from next on are read by a later pass.
  void end(int next);
  // Ends the running pass, the rows taken as they were.
  void abandon();

 private:
  std::atomic<bool> running_{false};
  int taken_ = 0;  // changed only by the running pass
};

}  // namespace vx
