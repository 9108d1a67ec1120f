/*
 * Works out, from a moment on the exchange's clock, the date text that a list is asked for by.
 * exchange_moment turns UTC seconds into that clock, and ComputeTradingDate takes off weekend days
 * and then one more day before 17:00. Day arithmetic goes through a count of days since 1970, so
 * month ends and leap years need no cases of their own. The functions share no state.
 */
#include "dragon/dates.h"

#include <cstdio>
#include <vector>

#include "frame/exchange_time.h"

namespace qm {

namespace {

// Days since 1970-01-01 of a date, and back.
long long day_count(const Date& d) { return vx::days_from_civil(d.year, d.month, d.day); }

Date date_of(long long days) {
  const vx::CivilDate c = vx::civil_from_days(days);
  return Date{static_cast<int>(c.year), c.month, c.day};
}

}  // namespace

ExchangeMoment exchange_moment(int64_t utc_seconds) {
  const vx::CivilTime c = vx::bar_time_fields(vx::bar_time_of_moment(utc_seconds));
  ExchangeMoment m;
  m.date = Date{static_cast<int>(c.year), c.month, c.day};
  m.hour = c.hour;
  m.minute = c.minute;
  m.second = c.second;
  return m;
}

Date add_days(const Date& d, int n) { return date_of(day_count(d) + n); }

int day_of_week(const Date& d) {
  // 1970-01-01 was a Thursday (5 in the 1 = Sunday numbering).
  long long w = (day_count(d) + 4) % 7;
  // The remainder is negative for dates before 1970: day -5 gives -1, which becomes 6 and so 7, a
  // Saturday.
  if (w < 0) w += 7;
  return static_cast<int>(w) + 1;
}

namespace {

// Keeps the last two characters: "5" becomes "005" and then "05", "12" stays "12".
std::string two_digits(const std::string& s) {
  std::string padded = "00" + s;
  return padded.substr(padded.size() - 2);
}

// Empty fields are kept, also at the end, so there is one field more than there are dashes.
std::vector<std::string> split_dash(const std::string& s) {
  std::vector<std::string> fields;
  size_t from = 0;
  for (;;) {
    size_t at = s.find('-', from);
    fields.push_back(s.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) break;
    from = at + 1;
  }
  return fields;
}

}  // namespace

std::string FormatDate(const Date& d) {
  // The calendar's own form first (full year, month and day unpadded), then
  // month and day padded to two digits.
  char buf[48];
  std::snprintf(buf, sizeof buf, "%d-%d-%d", d.year, d.month, d.day);
  std::vector<std::string> fields = split_dash(buf);
  // A negative year brings a dash of its own and so a fourth field; the unpadded text is then
  // returned.
  if (fields.size() != 3) return buf;
  // The year is not padded, so a year below 1000 gives a text that parse_date refuses.
  return fields[0] + "-" + two_digits(fields[1]) + "-" + two_digits(fields[2]);
}

bool parse_date(const std::string& text, Date* out) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  int v[3] = {0, 0, 0};
  const int from[3] = {0, 5, 8}, len[3] = {4, 2, 2};
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < len[k]; ++i) {
      char c = text[from[k] + i];
      if (c < '0' || c > '9') return false;
      v[k] = v[k] * 10 + (c - '0');
    }
  Date d{v[0], v[1], v[2]};
  if (d.month < 1 || d.month > 12 || d.day < 1) return false;
  // A day that does not exist, such as 2023-02-30, cannot come back unchanged from the day count,
  // so month lengths need no table. *out is written only after this check.
  Date back = date_of(day_count(d));
  if (back.year != d.year || back.month != d.month || back.day != d.day) return false;
  *out = d;
  return true;
}

// Crosses month ends through the day count: "2024-03-01" gives "2024-02-29".
std::string day_before(const std::string& date_text) {
  Date d;
  if (!parse_date(date_text, &d)) return date_text;
  return FormatDate(add_days(d, -1));
}

std::string ComputeTradingDate(const ExchangeMoment& now) {
  // Today's text, and the cut-off 17:00:00 of the same day.
  char year[16];
  std::snprintf(year, sizeof year, "%d", now.date.year);
  std::string y = year;
  if (y.size() > 5) y = y.substr(y.size() - 5);
  std::string today = y + "-" + two_digits(std::to_string(now.date.month)) + "-" +
                      two_digits(std::to_string(now.date.day));
  Date cut_day;
  // A year without exactly four digits makes a text that cannot be read back, so the date itself
  // is used.
  if (!parse_date(today, &cut_day)) cut_day = now.date;
  long long now_s = vx::civil_seconds(now.date.year, now.date.month, now.date.day, now.hour,
                                      now.minute, now.second);
  long long cut_s = vx::civil_seconds(cut_day.year, cut_day.month, cut_day.day, 17);

  Date d = now.date;
  // The weekday is taken from the original date, so at most one of the two weekend steps applies.
  // Sunday 2024-05-12 at 18:00 gives 2024-05-10.
  int wd = day_of_week(now.date);
  if (wd == 1) d = add_days(d, -2);
  if (wd == 7) d = add_days(d, -1);
  // 17:00:00 itself counts as after the cut-off: Tuesday 2024-05-07 gives 2024-05-06 at 16:59:59
  // and 2024-05-07 one second later.
  if (now_s - cut_s < 0) d = add_days(d, -1);
  return FormatDate(d);
}

}  // namespace qm
