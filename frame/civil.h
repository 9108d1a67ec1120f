// Calendar arithmetic on the proleptic Gregorian calendar with no time zone:
// day numbers count days since 1970-01-01 (negative before it).
#pragma once

#include <cstdint>

namespace vx {

struct CivilDate {
  int64_t year;
  int month;  // 1..12
  int day;    // 1..31
};

// Days since 1970-01-01 of a calendar date (month 1..12).
inline int64_t days_from_civil(int64_t year, int month, int day) {
  int64_t y = year - (month <= 2);
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// The days of a month (1..12) of a year.
inline int days_in_month(int64_t year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// The one check of calendar fields as they are, without carrying: true when
// they name a day of the calendar (2024-02-30 is none), and a clock time of
// a day, 00:00:00 to 23:59:59 (24:00 and 09:60 are none).
inline bool is_civil_date(int64_t year, int month, int day) {
  return month >= 1 && month <= 12 && day >= 1 && day <= days_in_month(year, month);
}
inline bool is_clock_time(int hour, int minute, int second) {
  return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

// The calendar date of a day number.
inline CivilDate civil_from_days(int64_t days) {
  int64_t z = days + 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {yoe + era * 400 + (month <= 2), month, day};
}

// The day number of a time in seconds since 1970 (rounding down).
inline int64_t day_number(int64_t t) { return t >= 0 ? t / 86400 : (t - 86399) / 86400; }

// A calendar date and clock, read with no time zone.
struct CivilTime {
  int64_t year;
  int month;   // 1..12
  int day;     // 1..31
  int hour;    // 0..23
  int minute;  // 0..59
  int second;  // 0..59
};

// Seconds since 1970 of calendar fields read with no time zone. Fields out
// of their range carry into the next larger one as mktime's do (month 0 is
// December of the year before, day 32 of January is 1 February, hour 24 is
// 00:00 of the next day; negative values borrow).
inline int64_t civil_seconds(int64_t year, int month, int day, int hour = 0, int minute = 0,
                             int second = 0) {
  int64_t m0 = month - 1;
  int64_t carry = m0 >= 0 ? m0 / 12 : (m0 - 11) / 12;
  m0 -= carry * 12;
  int64_t days = days_from_civil(year + carry, static_cast<int>(m0) + 1, 1) + day - 1;
  return days * 86400 + hour * int64_t{3600} + minute * int64_t{60} + second;
}

// The calendar fields of seconds since 1970, with no time zone.
inline CivilTime civil_time(int64_t t) {
  const int64_t days = day_number(t);
  const int64_t rem = t - days * 86400;
  const CivilDate d = civil_from_days(days);
  return {d.year,
          d.month,
          d.day,
          static_cast<int>(rem / 3600),
          static_cast<int>(rem / 60 % 60),
          static_cast<int>(rem % 60)};
}

}  // namespace vx
