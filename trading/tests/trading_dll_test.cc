// Trade, TradeTime and Deal through VORNEX.dll's export table. The program
// runs in three time zones (TZ=CST-8, the users' UTC+8; UTC0; EST5EDT, with
// daylight saving) against one table of expected results: bars, entries and
// logged times are on the exchange's clock whatever the machine's zone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/call.h"
#include "host/testing/test_folder.h"
#include "host/plugin.h"
#include "trading/tests/account_fixture.h"

namespace {

using account_fixture::entry;
using th::Call;
using th::kUntouched;
using th::utc;

const char kAccount1[] = "USERDATA\\SELF\\账户1.inv";

void write_account(const std::string& rel, const std::vector<std::string>& entries) {
  th::write_file(rel, account_fixture::account(entries));
}

class Trading : public th::HostTest {
 protected:
  th::Plugin dll{th::vornex_path()};
  int trade(Call& c) { return dll.call("_Trade@4", c.record()); }
  int trade_time(Call& c) { return dll.call("_TradeTime@4", c.record()); }
  int deal(Call& c) { return dll.call("_Deal@4", c.record()); }
  static void expect_result(Call& c, const std::vector<float>& want, const char* what) {
    ASSERT_EQ(c.result().size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(c.result()[i], want[i]) << what << " bar " << i;
  }
};

// ------------------------------------------------------------------ Trade

// Day bars of 2024-01-02 .. 2024-01-06 (the host stamps a day bar at 00:00
// UTC of its date). Entry times are moments (UTC); an entry belongs to the
// bar of its date in Beijing.
std::vector<std::string> trade_entries() {
  return {
      entry("600000", 2, utc(2024, 1, 2, 2), 7, 40, 0),        // 01-02 10:00 +8: bar 0
      entry("600000", 2, utc(2024, 1, 3, 2), 10, 1000, 0.1),   // 01-03 10:00 +8
      entry("600000", 2, utc(2024, 1, 3, 6), 20, 500, 0),      // same day, later
      entry("600001", 2, utc(2024, 1, 4, 2), 99, 99, 0),       // another security
      entry("600000", 7, utc(2024, 1, 4, 2), 99, 99, 0),       // a kind of no mode
      entry("600000", 3, utc(2024, 1, 5, 1, 45), 8, 300, -0.5),
      entry("600000", 3, utc(2024, 1, 5, 3), 0, 25, 0),        // price 0 leaves the day open
  };
}

TEST_F(Trading, TradeModes) {
  write_account(kAccount1, trade_entries());
  struct Case {
    int mode;
    std::vector<float> want;
  } cases[] = {
      {1, {7, 11, 0, 0, 0}},     // first entry's (1 + rate) x price
      {2, {40, 1500, 0, 0, 0}},  // amounts add up
      {3, {0, 0, 0, 4, 0}},
      {4, {0, 0, 0, 325, 0}},
  };
  for (const Case& k : cases) {
    Call c(th::daily_bars(utc(2024, 1, 2), {1, 2, 3, 4, 5}));
    c.code("600000").series({9, 9, 9, 9, 1}, 0).arg2(k.mode + 0.7f);  // the mode is truncated
    EXPECT_EQ(trade(c), 0) << k.mode;
    expect_result(c, k.want, ("mode " + std::to_string(k.mode)).c_str());
  }
  EXPECT_TRUE(th::log_entries().empty());
}

TEST_F(Trading, TradeSearchFromTheFirstValidBar) {
  // param1_start 2: an entry dated before bar 2 is booked on bar 2; an
  // entry after the last bar is a date error (two log lines); bars before
  // the start are zeroed too.
  write_account(kAccount1, {entry("600000", 2, utc(2024, 1, 2, 2), 0, 5),
                            entry("600000", 2, utc(2024, 1, 9, 2), 0, 6)});
  Call c(th::daily_bars(utc(2024, 1, 2), {1, 2, 3, 4, 5}));
  c.code("600000").series({0, 0, 1, 1, 1}, 2).arg2(2);
  EXPECT_EQ(trade(c), 2);
  expect_result(c, {0, 0, 5, 0, 0}, "start 2");
  // The entry's moment is logged on the exchange's clock.
  EXPECT_EQ(th::log_entries(),
            (std::vector<std::string>{"600000 投资日期错误", "time=2024-01-09 10:00:00"}));
}

TEST_F(Trading, TradeEntriesOnTheirBeijingDateAcrossDaylightSaving) {
  // Entries early and late in the Beijing day, on trading days on each side
  // of US Eastern's change to daylight saving (2024-03-10), and on the last
  // day: each is booked on the bar of its Beijing date.
  std::vector<int64_t> days = {utc(2024, 3, 7), utc(2024, 3, 8), utc(2024, 3, 11), utc(2024, 3, 12)};
  std::vector<QuoteBar> bars;
  for (int64_t d : days) bars.push_back(th::daily_bars(d, {1})[0]);
  write_account(kAccount1, {
                               entry("600000", 2, utc(2024, 3, 7, 23, 30), 0, 1),  // 03-08 07:30
                               entry("600000", 2, utc(2024, 3, 8, 7), 0, 2),       // 03-08 15:00
                               entry("600000", 2, utc(2024, 3, 10, 16, 5), 0, 4),  // 03-11 00:05
                               entry("600000", 2, utc(2024, 3, 11, 15, 59), 0, 8), // 03-11 23:59
                               entry("600000", 2, utc(2024, 3, 12, 1, 30), 0, 16), // 03-12 09:30
                           });
  Call c(bars);
  c.code("600000").series({1, 1, 1, 1}, 1).arg2(2);
  EXPECT_EQ(trade(c), 1);
  expect_result(c, {0, 3, 12, 16}, "daylight saving");
  EXPECT_TRUE(th::log_entries().empty());
}

TEST_F(Trading, TradeBetweenBarsTakesTheNextBar) {
  // Bars with gaps (weekends, holidays): an entry on a day without a bar is
  // booked on the next bar, wherever the gap lies in the halving.
  std::vector<int> bar_days = {2, 3, 4, 5, 8, 9, 10, 11, 12, 15, 16, 17, 18, 19, 22, 29};
  std::vector<QuoteBar> bars;
  for (int d : bar_days) bars.push_back(th::daily_bars(utc(2024, 1, d), {1})[0]);
  std::vector<std::string> entries;
  for (int d : {6, 7, 13, 14, 20, 21, 23, 28}) entries.push_back(entry("600000", 2, utc(2024, 1, d, 2), 0, d));
  write_account(kAccount1, entries);
  Call c(bars);
  c.code("600000").number(1).arg2(2);
  EXPECT_EQ(trade(c), 0);  // a single-number account: searched and valid from bar 0
  std::vector<float> want(bar_days.size(), 0);
  // 6+7 -> bar of the 8th (index 4), 13+14 -> 15th (9), 20+21 -> 22nd (14),
  // 23 and 28 -> 29th (15).
  want[4] = 13;
  want[9] = 27;
  want[14] = 41;
  want[15] = 51;
  expect_result(c, want, "gaps");
  EXPECT_TRUE(th::log_entries().empty());
}

TEST_F(Trading, TradeAccountAndCodeMatching) {
  th::write_ini("[投资账户]\n7=主账户.inv\n");
  write_account("USERDATA\\SELF\\主账户.inv",
                {entry("6000001234", 2, utc(2024, 1, 2, 2), 0, 1),  // first 6 bytes match
                 entry("60000", 2, utc(2024, 1, 2, 2), 0, 10),      // shorter: no
                 entry("600000", 2, utc(2024, 1, 2, 2), 0, 100)});
  Call c(th::daily_bars(utc(2024, 1, 2), {1, 2}));
  // Only the value at the last bar names the account.
  c.code("600000").series({3, 7.9f}, 0).arg2(2);
  EXPECT_EQ(trade(c), 0);
  expect_result(c, {101, 0}, "account 7");
  // A five-character (Hong Kong) code compares five bytes.
  c.code("60000");
  EXPECT_EQ(trade(c), 0);
  expect_result(c, {111, 0}, "code 60000");
}

TEST_F(Trading, TradeRefusals) {
  write_account(kAccount1, trade_entries());
  th::write_file("USERDATA\\SELF\\账户2.inv", std::string(300, '\0'));  // shorter than a header
  struct Case {
    const char* what;
    int period;
    bool arg1, arg2;
    float account, mode;
  } cases[] = {
      {"minute bars", 1, true, true, 1, 1}, {"week bars", 9, true, true, 1, 1},
      {"no arg1", 8, false, true, 1, 1},    {"no arg2", 8, true, false, 1, 1},
      {"mode 0", 8, true, true, 1, 0.9f},   {"mode 5", 8, true, true, 1, 5},
      {"mode -1", 8, true, true, 1, -1},    {"no file", 8, true, true, 3, 1},
      {"short file", 8, true, true, 2, 1},
  };
  for (const Case& k : cases) {
    Call c(th::daily_bars(utc(2024, 1, 2), {1, 2, 3}));
    c.code("600000").period(k.period).series({k.account, k.account, k.account}).arg2(k.mode);
    if (!k.arg1) c.no_arg1();
    if (!k.arg2) c.no_arg2();
    EXPECT_EQ(trade(c), -1) << k.what;
    expect_result(c, {kUntouched, kUntouched, kUntouched}, k.what);
  }
  EXPECT_TRUE(th::log_entries().empty());
  write_account(kAccount1, {});  // header only: zeros, valid from the start
  Call c(th::daily_bars(utc(2024, 1, 2), {1, 2, 3}));
  c.code("600000").series({1, 1, 1}, 1).arg2(1);
  EXPECT_EQ(trade(c), 1);
  expect_result(c, {0, 0, 0}, "header only");
}

// ------------------------------------------------------------------ TradeTime

// A minute series of one session, 241 bars: 09:30 to 11:30, then 13:01 to
// 15:00 (bar times are the exchange's clock; entry times are moments, 8
// hours less).
Call minute_call(int start) {
  std::vector<float> v(241, 1);
  std::vector<QuoteBar> bars = th::spaced_bars(utc(2024, 1, 3, 9, 30), 60, v);
  for (int i = 121; i < 241; ++i) bars[i].time += 90 * 60;
  Call c(bars);
  c.code("600000").period(1).series(v, start).arg2(1);
  return c;
}
int64_t minute(int m, int s = 0) { return utc(2024, 1, 3, 1, 30) + 60 * m + s; }

TEST_F(Trading, TradeTimeMarksTheMinutes) {
  write_account(kAccount1, {
                               entry("600000", 2, minute(0)),      // the first bar itself
                               entry("600000", 3, minute(1, 59)),  // 1 minute 59 s: bar 1
                               entry("600000", 1, minute(2)),      // kind 1: not shown
                               entry("600001", 2, minute(3)),      // another security
                               entry("600000", 2, minute(120)),
                               entry("600000", 3, minute(209)),
                               entry("600000", 3, minute(210)),    // after the break: -90
                               entry("600000", 2, minute(330)),      // 15:00: the last bar
                               entry("600000", 3, minute(331)),      // after it: ends the scan
                           });
  Call c = minute_call(0);
  EXPECT_EQ(trade_time(c), 0);
  std::vector<float> want(241, 0);
  want[0] = 2;
  want[1] = 3;
  want[120] = 3;  // the entry at 210 minutes overwrote the one at 120
  want[209] = 3;
  want[240] = 2;
  expect_result(c, want, "minutes");
}

TEST_F(Trading, TradeTimeFromALaterStartAndTheEndOfTheScan) {
  write_account(kAccount1, {
                               entry("600000", 2, minute(3)),    // before bar 5: skipped
                               entry("600000", 2, minute(5)),    // bar 5 is the base
                               entry("600000", 3, minute(8)),    // 3 minutes later
                               entry("000001", 2, minute(400)),  // after the last bar: ends
                               entry("600000", 3, minute(9)),    // never read
                           });
  Call c = minute_call(5);
  EXPECT_EQ(trade_time(c), 5);
  std::vector<float> want(241, 0);
  for (int i = 0; i < 5; ++i) want[i] = kUntouched;
  want[5] = 2;
  want[8] = 3;
  expect_result(c, want, "start 5");
}

TEST_F(Trading, TradeTimeRefusals) {
  write_account(kAccount1, {entry("600000", 2, minute(1))});
  Call c = minute_call(0);
  c.period(8);
  EXPECT_EQ(trade_time(c), -1);
  EXPECT_TRUE(th::log_entries().empty());
  c = minute_call(0);
  c.no_arg2();
  EXPECT_EQ(trade_time(c), -1);
  c = minute_call(0);
  c.no_arg1();
  EXPECT_EQ(trade_time(c), -1);
  EXPECT_EQ(th::log_entries(),
            (std::vector<std::string>{"TradeTime 参数错误\r\n", "TradeTime 参数错误\r\n"}));
  th::clear_log();
  c = minute_call(-1);
  EXPECT_EQ(trade_time(c), -1);
  c = minute_call(241);  // no bar to count from
  EXPECT_EQ(trade_time(c), -1);
  c = minute_call(0);
  c.arg2(4);  // no such account
  EXPECT_EQ(trade_time(c), -1);
  for (float r : c.result()) ASSERT_EQ(r, kUntouched);
  EXPECT_TRUE(th::log_entries().empty());
}

// ------------------------------------------------------------------ Deal

const char kHeader[] = "时间,动作,价格,数量,代码\r\n";

// Day bars of 2024-01-02 .. 2024-01-08.
Call deal_call(int start = 0) {
  std::vector<float> v(7, 1);
  Call c(th::daily_bars(utc(2024, 1, 2), v));
  c.code("600000").series(v, start);
  return c;
}

TEST_F(Trading, DealModesAndBars) {
  th::write_file("0.dat", std::string(kHeader) +
                              "2024-01-02 09:30,开多,10,1,600000\r\n"     // on its date's bar
                              "2024-01-03,平空,12.5,2,600000\r\n"         // date only
                              "2024-01-05 07:00:00,开空,3,3,600000\r\n"   // 01-04 in UTC+8's UTC
                              "2024-01-06 00:00,,5,4,600000\r\n"          // no action: code 0
                              "2024-01-06 23:00,买入,6,5,600000\r\n"      // unknown word: code 0
                              "2024-01-07 09:00,平多,7,6,600000\r\n");
  // On day bars the written date alone decides; the second line of 01-06
  // overwrites the first.
  struct Case {
    float mode;
    std::vector<float> want;
  } cases[] = {
      {0, {10010, 40012.5f, 0, 30003, 6, 20007, 0}},
      {0.7f, {10010, 40012.5f, 0, 30003, 6, 20007, 0}},
      {1, {1, 2, 0, 3, 5, 6, 0}},
      {-2.5f, {1, 2, 0, 3, 5, 6, 0}},
  };
  for (const Case& k : cases) {
    th::clear_log();
    Call c = deal_call();
    c.no_arg2().arg3(k.mode);  // no argument 2: trade log number 0
    EXPECT_EQ(deal(c), 0);
    expect_result(c, k.want, ("mode " + std::to_string(k.mode)).c_str());
    EXPECT_EQ(th::log_entries(), (std::vector<std::string>{"Deal  600000"}));
  }
}

// Day bars of the given UTC dates.
std::vector<QuoteBar> bars_on(const std::vector<int64_t>& days) {
  std::vector<QuoteBar> bars;
  for (int64_t d : days) bars.push_back(th::daily_bars(d, {1})[0]);
  return bars;
}

TEST_F(Trading, DealPutsEachTradeOnTheBarOfItsDate) {
  // Two trading weeks of April 2024, then the May Day holiday (05-01 to
  // 05-05) and two more days.
  std::vector<int64_t> days;
  for (int d : {15, 16, 17, 18, 19, 22, 23, 24, 25, 26, 29, 30}) days.push_back(utc(2024, 4, d));
  days.push_back(utc(2024, 5, 6));
  days.push_back(utc(2024, 5, 7));
  th::write_file("0.dat", std::string(kHeader) +
                              "2024-04-17 10:00,开多,7.90,1000,600000\r\n"  // stays on 04-17
                              "2024-04-18,平多,7.60,1000,600000\r\n"
                              "2024-04-16 07:30,开空,1,0,600000\r\n"     // before 08:00
                              "2024-04-19 23:59:59,平空,2,0,600000\r\n"  // the last second of 04-19
                              "2024-04-20 11:00,开多,3,0,600000\r\n"     // a Saturday: 04-22
                              "2024-05-02 14:00:00,平多,4,0,600000\r\n"); // a holiday: 05-06
  std::vector<float> want(days.size(), 0);
  want[1] = 30001;
  want[2] = 10007.9f;
  want[3] = 20007.6f;
  want[4] = 40002;
  want[5] = 10003;
  want[12] = 20004;
  Call c(bars_on(days));
  c.code("600000").series(std::vector<float>(days.size(), 1));
  EXPECT_EQ(deal(c), 0);
  expect_result(c, want, "April");
  EXPECT_EQ(th::log_entries(), (std::vector<std::string>{"Deal  600000"}));

  // A trade on the last bar's date, whatever its clock, is on or after the
  // last bar: written there, with its log line.
  th::clear_log();
  th::write_file("0.dat", std::string(kHeader) + "2024-05-07 09:31,开多,6,0,600000\r\n");
  c = Call(bars_on(days));
  c.code("600000").series(std::vector<float>(days.size(), 1), 0);
  EXPECT_EQ(deal(c), 0);
  std::vector<float> last(days.size(), 0);
  last.back() = 10006;
  expect_result(c, last, "last day");
  // A day bar's time is logged as its own date, 00:00.
  EXPECT_EQ(th::log_entries(),
            (std::vector<std::string>{"Deal  600000", "记录时间》股票数据最后时间：2024-05-07 00:00:00"}));
}

TEST_F(Trading, DealOnWeekAndMonthBars) {
  // Week bars stamped with the week's last trading day, month bars with the
  // month's: a trade goes to the bar of the period its date lies in.
  th::write_file("0.dat", std::string(kHeader) +
                              "2024-01-03 09:30,开多,0,1,600000\r\n"
                              "2024-01-22 10:00,开多,0,2,600000\r\n"   // Monday: that week's Friday
                              "2024-01-12 14:00,开多,0,3,600000\r\n"   // the Friday itself
                              "2024-01-13,开多,0,4,600000\r\n"         // Saturday: next week
                              "2024-01-31 14:59,开多,0,5,600000\r\n"
                              "2024-02-01 09:30,开多,0,6,600000\r\n"
                              "2024-03-15,开多,0,7,600000\r\n");
  struct Case {
    const char* what;
    int period;
    std::vector<int64_t> days;
    std::vector<float> want;
  } cases[] = {
      {"week", 9,
       {utc(2024, 1, 5), utc(2024, 1, 12), utc(2024, 1, 19), utc(2024, 1, 26), utc(2024, 2, 2),
        utc(2024, 2, 9), utc(2024, 3, 22)},
       {1, 3, 4, 2, 6, 0, 7}},  // 01-31 goes to 02-02 and is overwritten by 02-01
      {"month", 10, {utc(2024, 1, 31), utc(2024, 2, 29), utc(2024, 3, 29), utc(2024, 4, 30)},
       {5, 6, 7, 0}},
  };
  for (const Case& k : cases) {
    th::clear_log();
    Call c(bars_on(k.days));
    c.code("600000").period(k.period).series(std::vector<float>(k.days.size(), 1)).arg3(1);
    EXPECT_EQ(deal(c), 0) << k.what;
    expect_result(c, k.want, k.what);
    EXPECT_EQ(th::log_entries(), (std::vector<std::string>{"Deal  600000"})) << k.what;
  }
}

// Five-minute bars of the given trading days, 09:35 to 11:30 and 13:05 to
// 15:00 on the exchange's clock: 48 a day.
std::vector<QuoteBar> five_minute_bars(const std::vector<int64_t>& days) {
  std::vector<QuoteBar> bars;
  for (int64_t d : days) {
    for (int64_t session : {d + 9 * 3600 + 30 * 60, d + 13 * 3600}) {
      std::vector<QuoteBar> part = th::spaced_bars(session + 300, 300, std::vector<float>(24, 1));
      bars.insert(bars.end(), part.begin(), part.end());
    }
  }
  return bars;
}

TEST_F(Trading, DealOnIntradayBarsLandsOnTheBarOfItsClock) {
  // A broker's log holds Beijing times, the bars carry the same clock: each
  // deal lands on the bar stamped with its time, and one after the last bar
  // on the last bar, on every period 1 to 7.
  struct Case {
    const char* what;
    std::vector<int64_t> days;
    std::string log;
    std::vector<std::pair<int, float>> want;  // bar, value
    std::string last_bar;                     // the logged time of the last bar
  } cases[] = {
      {"two days",
       {utc(2024, 3, 4), utc(2024, 3, 5)},
       "2024-03-04 10:00,开多,10,1,600000\r\n"
       "2024-03-04 14:30,平多,10.2,1,600000\r\n"
       "2024-03-05 09:40,开空,10.1,1,600000\r\n"
       "2024-03-05 13:15,平空,10.3,1,600000\r\n"
       "2024-03-06 09:45,开多,10.4,1,600000\r\n",
       {{5, 10010}, {41, 20010.2f}, {49, 30010.1f}, {74, 40010.3f}, {95, 10010.4f}},
       "2024-03-05 15:00:00"},
      // Days on each side of US Eastern's change to daylight saving
      // (2024-03-10); a deal inside a bar's five minutes goes to that bar,
      // one between the sessions to the first bar after them.
      {"daylight saving",
       {utc(2024, 3, 8), utc(2024, 3, 11)},
       "2024-03-08 09:31,开多,1,1,600000\r\n"
       "2024-03-08 12:00:30,平多,2,1,600000\r\n"
       "2024-03-11 09:35,开空,3,1,600000\r\n"
       "2024-03-11 14:52,平空,4,1,600000\r\n"
       "2024-03-11 15:00,开多,5,1,600000\r\n",
       {{0, 10001}, {24, 20002}, {48, 30003}, {94, 40004}, {95, 10005}},
       "2024-03-11 15:00:00"},
  };
  for (const Case& k : cases) {
    th::write_file("0.dat", std::string(kHeader) + k.log);
    for (int period = 1; period <= 7; ++period) {
      th::clear_log();
      Call c(five_minute_bars(k.days));
      c.code("600000").period(period).series(std::vector<float>(96, 1));
      EXPECT_EQ(deal(c), 0) << k.what << " period " << period;
      std::vector<float> want(96, 0);
      for (const auto& w : k.want) want[w.first] = w.second;
      expect_result(c, want, (std::string(k.what) + " period " + std::to_string(period)).c_str());
      EXPECT_EQ(th::log_entries(),
                (std::vector<std::string>{"Deal  600000", "记录时间》股票数据最后时间：" + k.last_bar}))
          << k.what << " period " << period;
    }
  }
}

TEST_F(Trading, DealDateFormsAndUnreadableDates) {
  th::write_file("0.dat", std::string(kHeader) +
                              "2024/01/02 10:00,开多,1,0,600000\r\n"
                              "20240103 14:30:05,开多,2,0,600000\r\n"
                              "2024/1/4,开多,3,0,600000\r\n"
                              "20240105,开多,4,0,600000\r\n"
                              "2024-01-06 9:05:30,开多,5,0,600000\r\n"
                              "2024-02-30,平多,6,0,600000\r\n"        // no such day
                              "2024-01-07 24:00,平多,7,0,600000\r\n"  // no such hour
                              "2024.01.07,平多,8,0,600000\r\n"
                              "bad,平多,9,0,000001\r\n"               // another security: silent
                              "2024-01-07 10:00 ,平多,9,0,600000");     // the last line, no line end
  Call c = deal_call();
  EXPECT_EQ(deal(c), 0);
  expect_result(c, {10001, 10002, 10003, 10004, 10005, 20009, 0}, "forms");
  EXPECT_EQ(th::log_entries(), (std::vector<std::string>{
                                   "Deal  600000",
                                   "日期格式错误: 2024-02-30,平多,6,0,600000",
                                   "日期格式错误: 2024-01-07 24:00,平多,7,0,600000",
                                   "日期格式错误: 2024.01.07,平多,8,0,600000",
                               }));
}

TEST_F(Trading, DealLateDealsOtherCodesAndLogLines) {
  th::write_file("0.dat", std::string(kHeader) +
                              "2024-01-09 10:00,开多,1,1,600000\r\n"  // after the last bar
                              "2024-01-03,开多,2,2,6000001\r\n"       // holds the code: logged
                              "2024-01-03,开多,2,2,000001\r\n"        // does not: skipped
                              "not a date,开多,9,9,600000\r\n"        // skipped, logged
                              "2024-01-01,开空,4,4,600000\r\n");      // before bar 2: bar 2
  Call c = deal_call(2);
  c.arg2(0).arg3(0);
  EXPECT_EQ(deal(c), 2);
  expect_result(c, {kUntouched, kUntouched, 30004, 0, 0, 0, 10001}, "start 2");
  EXPECT_EQ(th::log_entries(),
            (std::vector<std::string>{
                "Deal  600000",
                "记录时间》股票数据最后时间：2024-01-08 00:00:00",
                "非相同商品: 6000001*", "日期格式错误: not a date,开多,9,9,600000"}));

  // From a start past the last bar no bar takes a deal before the last one.
  th::clear_log();
  th::write_file("0.dat", std::string(kHeader) + "2024-01-03 12:00,开多,1,1,600000\r\n");
  c = deal_call(7);
  EXPECT_EQ(deal(c), 7);
  for (float r : c.result()) EXPECT_EQ(r, kUntouched);
  EXPECT_EQ(th::log_entries(),
            (std::vector<std::string>{"Deal  600000",
                                      "LK没有找到数据位置：2024-01-03 12:00:00"}));
}

TEST_F(Trading, DealOverlongLinesAndFields) {
  th::write_file("0.dat", std::string(kHeader) + std::string(299, 'x') +
                              "2024-01-04,平多,3,3,600000\r\n"  // the remainder is a line
                              "2024-01-05,开多,1,1,600000600000600000600000\r\n");
  Call c = deal_call();
  EXPECT_EQ(deal(c), 0);
  expect_result(c, {0, 0, 20003, 0, 0, 0, 0}, "split line");
  EXPECT_EQ(th::log_entries(),
            (std::vector<std::string>{"Deal  600000", "非相同商品: 600000600000600000*"}));
}

TEST_F(Trading, DealFilesAndRefusals) {
  Call c = deal_call();
  c.arg2(5);
  EXPECT_EQ(deal(c), -1);
  for (float r : c.result()) EXPECT_EQ(r, kUntouched);
  EXPECT_EQ(th::log_entries(), (std::vector<std::string>{
                                   "Deal  600000", "打开文件失败: " + th::exe_folder() + "5.dat"}));
  th::clear_log();
  th::write_ini("[文件名]\n5=成交记录.txt\n");
  th::write_file("成交记录.txt", "时间,动作\r\n");  // a header only
  c = deal_call(-1);
  c.arg2(5);
  EXPECT_EQ(deal(c), -1);  // a negative start indexes no bar
  for (float r : c.result()) EXPECT_EQ(r, kUntouched);
  c = deal_call(3);
  c.arg2(5);
  EXPECT_EQ(deal(c), 3);
  expect_result(c, {kUntouched, kUntouched, kUntouched, 0, 0, 0, 0}, "header only");
  EXPECT_EQ(th::log_entries(), (std::vector<std::string>{"Deal  600000", "Deal  600000"}));
}

}  // namespace
