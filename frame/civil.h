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

// Seconds the exchanges' clock (Beijing time, UTC+8, no daylight saving) is
// ahead of UTC. The host stamps intraday bars with that wall clock read as
// if it were UTC.
constexpr int64_t kBeijingUtcOffset = 8 * 3600;

// The day number of a time in seconds since 1970 (rounding down).
inline int64_t day_number(int64_t t) { return t >= 0 ? t / 86400 : (t - 86399) / 86400; }

}  // namespace vx
