// Calendar rules of the trading date: which day's dragon-tiger list a
// process asks for, and the YYYY-MM-DD text it is asked by.
#pragma once

#include <cstdint>
#include <string>

namespace qm {

struct Date {
  int year = 1970;
  int month = 1;
  int day = 1;
};

// A date and time of day on the exchange's clock (Beijing time).
struct ExchangeMoment {
  Date date;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// The exchange's date and clock at a true moment (seconds since 1970 UTC,
// as the system clock gives it), whatever the machine's time zone.
ExchangeMoment exchange_moment(int64_t utc_seconds);

Date add_days(const Date& d, int n);
// 1 for Sunday to 7 for Saturday.
int day_of_week(const Date& d);

// YYYY-MM-DD, month and day padded to two digits.
std::string FormatDate(const Date& d);
// Reads YYYY-MM-DD back; false when the text is not a real date.
bool parse_date(const std::string& text, Date* out);
// The day before a YYYY-MM-DD text, in the same form; the text itself when
// it cannot be read.
std::string day_before(const std::string& date_text);

// The trading date for a process started at the given moment of the
// exchange's clock: before 17:00 the list of the day is not out yet, so the
// day before; weekends fall back to the Friday (Saturday one day, Sunday
// two).
std::string ComputeTradingDate(const ExchangeMoment& now);

}  // namespace qm
