/*
 * Splits a time into whole days and the seconds left over, then prints the day's calendar date,
 * with the clock if asked. For 90061 that is day 1 and 3661 seconds: 1970-01-02 01:01:01.
 */
#include "cli/timefmt.h"

#include <cstdio>

#include "frame/civil.h"

namespace cli {

std::string civil_text(int64_t t, bool with_clock) {
  int64_t days = vx::day_number(t);
  int64_t rem = t - days * 86400;
  vx::CivilDate c = vx::civil_from_days(days);
  int64_t y = c.year, m = c.month, d = c.day;
  char buf[64];
  if (with_clock)
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", static_cast<int>(y),
                  static_cast<int>(m), static_cast<int>(d), static_cast<int>(rem / 3600),
                  static_cast<int>(rem / 60 % 60), static_cast<int>(rem % 60));
  else
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", static_cast<int>(y), static_cast<int>(m),
                  static_cast<int>(d));
  return buf;
}

}  // namespace cli
