// The exchange's time frame. Two kinds of time value meet in the libraries,
// and every export that reads or converts a time goes through the
// conversions below, so no result depends on the machine's time zone:
//
//  - A bar time is the exchange's wall clock (Beijing time, UTC+8, no
//    daylight saving) written as if it were UTC: the host stamps a 10:00
//    bar 10:00Z and a day bar 00:00Z of its date. The clocks of a trade
//    log, of the host's alert list and of the database's dates are read in
//    this frame, and the stored days of the custom data files are bar days.
//  - A true moment is seconds since 1970 UTC: the system clock, the alert
//    file and the investment account files keep moments.
//
// The machine's own local clock serves only the stamp of a log entry (the
// moment the entry was written) and systime, which names no market.
#pragma once

#include <cstdint>
#include <string>

#include "frame/civil.h"

namespace vx {

// Seconds the exchange's clock is ahead of UTC.
constexpr int64_t kBeijingUtcOffset = 8 * 3600;

// The bar time of the exchange's calendar date and clock; fields out of
// their range carry as mktime's do.
inline int64_t bar_time_from_fields(int64_t year, int month, int day, int hour = 0,
                                    int minute = 0, int second = 0) {
  return civil_seconds(year, month, day, hour, minute, second);
}

// The exchange's calendar date and clock of a bar time.
inline CivilTime bar_time_fields(int64_t bar_time) { return civil_time(bar_time); }

// The bar time of a true moment: the exchange's wall clock at that moment.
inline int64_t bar_time_of_moment(int64_t moment) { return moment + kBeijingUtcOffset; }

// The true moment of a bar time.
inline int64_t moment_of_bar_time(int64_t bar_time) { return bar_time - kBeijingUtcOffset; }

// The stamp of the day bar of a bar time's date: 00:00 of that exchange
// date (rounding down, also before 1970; the custom data files' day_of
// truncates instead, for their own reason).
inline int64_t bar_day(int64_t bar_time) { return day_number(bar_time) * 86400; }

// A bar time as its own fields, "YYYY-MM-DD hh:mm:ss", or "YYYY-MM-DD"
// without with_clock: the one form of a time in the log and in the file
// inspector.
std::string bar_time_text(int64_t bar_time, bool with_clock = true);

// The exchange's clock now, as a bar time: the system's UTC clock (Env)
// plus eight hours, whatever zone the machine is set to.
int64_t exchange_now();

}  // namespace vx
