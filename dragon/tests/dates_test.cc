// The trading date by the moment of loading, and the date texts.
#include <gtest/gtest.h>

#include "dragon/dates.h"

namespace qm {
namespace {

ExchangeMoment at(int y, int m, int d, int hh, int mm, int ss) {
  ExchangeMoment t;
  t.date = Date{y, m, d};
  t.hour = hh;
  t.minute = mm;
  t.second = ss;
  return t;
}

TEST(Dates, TradingDateByTheMomentOfLoading) {
  // 2024-05-15 is a Wednesday.
  struct Case {
    ExchangeMoment now;
    const char* want;
  } cases[] = {
      {at(2024, 5, 15, 16, 59, 59), "2024-05-14"},  // Wednesday before 17:00: Tuesday
      {at(2024, 5, 15, 17, 0, 0), "2024-05-15"},    // at 17:00 exactly: that day
      {at(2024, 5, 15, 23, 59, 59), "2024-05-15"},
      {at(2024, 5, 13, 10, 0, 0), "2024-05-12"},  // Monday before: the Sunday
      {at(2024, 5, 13, 18, 0, 0), "2024-05-13"},  // Monday after: that Monday
      {at(2024, 5, 17, 9, 30, 0), "2024-05-16"},  // Friday before: Thursday
      {at(2024, 5, 18, 10, 0, 0), "2024-05-16"},  // Saturday before: Thursday
      {at(2024, 5, 18, 18, 0, 0), "2024-05-17"},  // Saturday after: Friday
      {at(2024, 5, 19, 10, 0, 0), "2024-05-16"},  // Sunday before: Thursday
      {at(2024, 5, 19, 18, 0, 0), "2024-05-17"},  // Sunday after: Friday
      {at(2024, 5, 19, 0, 0, 0), "2024-05-16"},
      {at(2024, 10, 1, 9, 0, 0), "2024-09-30"},  // first of the month, a Tuesday
      {at(2025, 7, 1, 9, 0, 0), "2025-06-30"},   // another Tuesday the 1st
      {at(2024, 3, 1, 9, 0, 0), "2024-02-29"},   // Friday after a leap day
      {at(2023, 3, 1, 9, 0, 0), "2023-02-28"},
      {at(2025, 1, 1, 8, 0, 0), "2024-12-31"},   // a Wednesday: over the year end
      {at(2023, 1, 1, 12, 0, 0), "2022-12-29"},  // a Sunday before 17:00
      {at(2023, 1, 1, 17, 0, 1), "2022-12-30"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ComputeTradingDate(c.now), c.want)
        << c.now.date.year << "-" << c.now.date.month << "-" << c.now.date.day << " "
        << c.now.hour << ":" << c.now.minute << ":" << c.now.second;
}

TEST(Dates, TheExchangesClockAtAMoment) {
  // 2024-05-15 08:59:59 UTC is 16:59:59 in Beijing: before the cut-off,
  // whatever the machine's zone; a second later it is the day's list.
  const long long t = 1715763599;
  ExchangeMoment m = exchange_moment(t);
  EXPECT_EQ(m.date.year * 10000 + m.date.month * 100 + m.date.day, 20240515);
  EXPECT_EQ(m.hour * 10000 + m.minute * 100 + m.second, 165959);
  EXPECT_EQ(ComputeTradingDate(m), "2024-05-14");
  EXPECT_EQ(ComputeTradingDate(exchange_moment(t + 1)), "2024-05-15");
  m = exchange_moment(1715788800);  // 2024-05-15 16:00 UTC: Thursday 00:00 in Beijing
  EXPECT_EQ(m.date.day, 16);
  EXPECT_EQ(m.hour, 0);
}

TEST(Dates, FormatAndTheDayBefore) {
  EXPECT_EQ(FormatDate(Date{2024, 1, 5}), "2024-01-05");
  EXPECT_EQ(FormatDate(Date{2024, 12, 31}), "2024-12-31");
  EXPECT_EQ(day_before("2024-03-01"), "2024-02-29");
  EXPECT_EQ(day_before("2100-03-01"), "2100-02-28");
  EXPECT_EQ(day_before("2000-03-01"), "2000-02-29");
  EXPECT_EQ(day_before("2025-01-01"), "2024-12-31");
  EXPECT_EQ(day_before("2024-05-10"), "2024-05-09");
  EXPECT_EQ(day_before("garbage"), "garbage");
  Date d;
  EXPECT_FALSE(parse_date("2023-02-29", &d));
  EXPECT_FALSE(parse_date("2023-13-01", &d));
  EXPECT_TRUE(parse_date("2024-02-29", &d));
  EXPECT_EQ(day_of_week(Date{2024, 5, 19}), 1);  // Sunday
  EXPECT_EQ(day_of_week(Date{2024, 5, 18}), 7);  // Saturday
}

}  // namespace
}  // namespace qm
