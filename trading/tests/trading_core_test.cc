// The trading records' plain rules: the bar search, the account file codec,
// the trade-log line rules, and the three calls over real files with
// hostile call records (these also run natively under the sanitizers).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "frame/settings.h"
#include "frame/testing/fake_env.h"
#include "frame/testing/files.h"
#include "frame/exchange_time.h"
#include "trading/account_file.h"
#include "trading/deal.h"
#include "trading/trade_log.h"
#include "trading/tests/account_fixture.h"
#include "trading/trading.h"

namespace vx {
namespace {

using account_fixture::account;
using account_fixture::entry;

// Seconds of a calendar moment with no zone: a true moment in UTC, or the
// bar time of an exchange date and clock.
int64_t utc(int y, int m, int d, int h = 0, int mi = 0, int s = 0) {
  return civil_seconds(y, m, d, h, mi, s);
}

// A call record with its arrays; the result has a guard slot on each side.
struct Record {
  std::vector<QuoteBar> bars;
  // One slot longer at each end than the bars, and filled with -7. The filler also tells a slot
  // that was not written from one that was set to 0.
  std::vector<float> result;
  std::vector<float> p1;
  float p2 = 0, p3 = 0;
  char label[32] = "600000";
  tagCALCINFO ci{};

  // The record in ci points into this object's own members and vectors, so a Record is used where
  // it was built: a copy's ci would still point at the original's label, parameters and arrays.
  Record(const std::vector<int64_t>& times, int data_type) {
    for (int64_t t : times) {
      QuoteBar b{};
      b.time = static_cast<int32_t>(t);
      bars.push_back(b);
    }
    result.assign(times.size() + 2, -7.0f);
    // Holds at least one element, so that param1 can be read even for a call without bars.
    p1.assign(times.size() ? times.size() : 1, 1.0f);
    ci.label = label;
    ci.count = static_cast<int32_t>(times.size());
    ci.data = bars.data();
    ci.param1 = p1.data();
    ci.param2 = &p2;
    ci.param3 = &p3;
    ci.result = result.data() + 1;
    ci.data_type = data_type;
  }
  // Bar i lies one slot further on, behind the front guard.
  float at(int i) const { return result[i + 1]; }
  bool guards_intact() const { return result.front() == -7.0f && result.back() == -7.0f; }
};

std::vector<int64_t> days(int64_t first, int n) {
  std::vector<int64_t> v;
  for (int i = 0; i < n; ++i) v.push_back(first + 86400LL * i);
  return v;
}

// ---------------------------------------------------------------- search

TEST(FindBarByTime, OutcomesOnFixedBars) {
  // The times are plain numbers 100 apart, so the wanted index can be read off. Both ends of the
  // range count, and the answer stays inside it: 50 in 2..4 gives 2, the first bar allowed, while
  // 450 in 0..3 gives -1 although bar 4 at 500 would do. A reversed range, or one that leaves the
  // bars, gives -1 too.
  Record r({100, 200, 300, 400, 500}, period::kDay);
  struct Case {
    int64_t t;
    int lo, hi, want;
  } cases[] = {
      {100, 0, 4, 0},  {500, 0, 4, 4},  {300, 0, 4, 2},  {400, 0, 4, 3},  // exact
      {50, 0, 4, 0},   {50, 2, 4, 2},   {250, 3, 4, 3},                    // before lo
      {501, 0, 4, -1}, {450, 0, 3, -1},                                    // after hi
      {150, 0, 4, 1},  {250, 0, 4, 2},  {350, 0, 4, 3},  {450, 0, 4, 4},  // between
      {150, 0, 1, 1},  {350, 1, 4, 3},
      {300, 3, 2, -1}, {300, -1, 4, -1}, {300, 0, 5, -1},                // not a range
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindBarByTime(&r.ci, c.t, c.lo, c.hi), c.want) << c.t << " " << c.lo << ".." << c.hi;
}

// Bars are 10 apart while t moves by 1, so the targets fall before, on, between and after the
// bars, for each range within up to 24 bars.
TEST(FindBarByTime, EveryPathOfTheHalvingGivesTheFirstBarAtOrAfter) {
  for (int n = 1; n <= 24; ++n) {
    std::vector<int64_t> times;
    for (int i = 0; i < n; ++i) times.push_back(1000 + 10 * i);
    Record r(times, period::kDay);
    for (int lo = 0; lo < n; ++lo)
      for (int hi = lo; hi < n; ++hi)
        for (int64_t t = 990; t <= 1000 + 10 * n; ++t) {
          // The expected index comes from a plain walk over the range, which shares nothing with
          // the halving it checks. With three bars, range 1..2 and t = 1005, bar 0 is outside and
          // bar 1 at 1010 is the answer.
          int want = -1;
          for (int i = lo; i <= hi; ++i)
            if (times[i] >= t) {
              want = i;
              break;
            }
          // ASSERT rather than EXPECT: the first mismatch ends the test instead of printing
          // thousands of them.
          ASSERT_EQ(FindBarByTime(&r.ci, t, lo, hi), want)
              << "n=" << n << " lo=" << lo << " hi=" << hi << " t=" << t;
        }
  }
}

// ---------------------------------------------------------------- account file

TEST(AccountFile, DecodesFieldsAtTheirOffsets) {
  // Each field gets a different value, so a decoder reading at a wrong offset is noticed. The
  // doubles are compared exactly, which holds even for 0.015 because their bytes are copied and
  // not computed.
  std::string e = entry("600036", 3, 1700000000, 12.5, -300.25, 0.015);
  AccountEntry a = decode_account_entry(reinterpret_cast<const unsigned char*>(e.data()));
  // The length is given because the code field has no terminator of its own.
  EXPECT_EQ(std::string(a.entry_code, 6), "600036");
  EXPECT_EQ(a.entry_kind, 3);
  EXPECT_EQ(a.entry_time, 1700000000);
  EXPECT_EQ(a.entry_price, 12.5);
  EXPECT_EQ(a.entry_amount, -300.25);
  EXPECT_EQ(a.entry_rate, 0.015);
}

TEST(AccountFile, WholeEntriesOnlyAndNothingBeforeTheHeaderEnds) {
  // The tail is one byte short of an entry: behind the header lie 88 + 43 = 131 bytes, and 131 /
  // 44 gives 2 whole entries.
  std::string f = account({entry("600000", 2, 1), entry("600001", 3, 2)}) + std::string(43, 'q');
  auto u = reinterpret_cast<const unsigned char*>(f.data());
  std::vector<int32_t> kinds;
  EXPECT_EQ(for_each_account_file_entry(u, f.size(), [&](const AccountEntry& a) {
              kinds.push_back(a.entry_kind);
            }),
            2u);
  EXPECT_EQ(kinds, (std::vector<int32_t>{2, 3}));
  // One byte less than the header. Without the size check the unsigned subtraction 519 - 520 would
  // wrap to a huge length. The next call has a full header but only 43 bytes behind it, so its
  // callback must not run either.
  EXPECT_EQ(for_each_account_file_entry(u, 519, [](const AccountEntry&) { FAIL(); }), 0u);
  EXPECT_EQ(for_each_account_file_entry(u, 520 + 43, [](const AccountEntry&) { FAIL(); }), 0u);
}

// The label decides how many bytes are compared, so a short label matches longer codes that begin
// with it. The other way round fails: the code 60000 is padded with a zero byte, which differs
// from the sixth character of 600000.
TEST(AccountFile, CodeMatchesOverTheLabelsLength) {
  struct Case {
    const char* code;
    const char* label;
    bool match;
  } cases[] = {
      {"600000", "600000", true},   {"6000001234", "600000", true},  // first k bytes
      {"600001", "600000", false},  {"600000", "60000", true},       // shorter label
      {"00700", "00700", true},     {"60000", "600000", false},
      {"1234567890", "1234567890", true},
      {"1234567890", "12345678901", false},  // longer than the field: never
  };
  for (const Case& c : cases) {
    std::string e = entry(c.code, 2, 0);
    AccountEntry a = decode_account_entry(reinterpret_cast<const unsigned char*>(e.data()));
    EXPECT_EQ(account_code_matches(a, c.label), c.match) << c.code << " / " << c.label;
  }
}

// ---------------------------------------------------------------- trade log lines

TEST(TradeLog, LinePieces) {
  std::string longer(400, 'a');
  // The length of a piece includes its line feed.
  EXPECT_EQ(trade_log_piece_length("ab\ncd", 5, false), 3u);
  EXPECT_EQ(trade_log_piece_length("abcd", 4, false), 0u);  // needs more bytes
  EXPECT_EQ(trade_log_piece_length("abcd", 4, true), 4u);   // last line, no line feed
  EXPECT_EQ(trade_log_piece_length(longer.data(), longer.size(), false), 299u);
  // Index 298 is the 299th byte, the last one a piece can hold, so the line feed still belongs to
  // this piece.
  longer[298] = '\n';
  EXPECT_EQ(trade_log_piece_length(longer.data(), longer.size(), false), 299u);
  longer[298] = 'a';
  longer[299] = '\n';  // the line feed lies past the buffer: split before it
  EXPECT_EQ(trade_log_piece_length(longer.data(), longer.size(), false), 299u);
}

TEST(TradeLog, FieldsSplitTrimmedAndCut) {
  // The same f serves all the lines below, so the empty fields expected of a short line also show
  // that values left from the line before are cleared.
  DealFields f;
  std::string line = "2024-01-03 09:30,开多,10.5,7,600000\r\n";
  split_deal_line(line.data(), line.size(), &f);
  EXPECT_STREQ(f.time_text, "2024-01-03 09:30");
  EXPECT_STREQ(f.action, "开多");
  EXPECT_STREQ(f.number2, "10.5");
  EXPECT_STREQ(f.number3, "7");
  EXPECT_STREQ(f.code, "600000");
  EXPECT_TRUE(f.code_whole);

  line = "2024-01-03,平空";  // missing fields read as empty
  split_deal_line(line.data(), line.size(), &f);
  EXPECT_STREQ(f.action, "平空");
  EXPECT_STREQ(f.number2, "");
  EXPECT_STREQ(f.code, "");

  line = "a,b,c,d,600000,more,fields\n";  // fields past the fifth are not read
  split_deal_line(line.data(), line.size(), &f);
  EXPECT_STREQ(f.code, "600000");

  // The code holds at most 18 bytes (the log adds "*"); a cut never splits a
  // double-byte character.
  line = std::string("t,a,1,2,") + "60000012345678901" + "股票";
  // The 17 digits leave room for one more byte, which would be half of a character, so the cut
  // falls after the digits. code_whole then tells Deal that the code is not the full one.
  split_deal_line(line.data(), line.size(), &f);
  EXPECT_STREQ(f.code, "60000012345678901");
  EXPECT_FALSE(f.code_whole);
  line = std::string("t,") + std::string(150, 'x') + "," + std::string(98, '1') + "股,3,600000";
  split_deal_line(line.data(), line.size(), &f);
  EXPECT_EQ(std::strlen(f.action), 99u);
  EXPECT_EQ(std::strlen(f.number2), 98u);  // the character would pass 99 bytes
  EXPECT_STREQ(f.code, "600000");

  // Both lengths are passed explicitly, since a string made from a bare literal would end at its
  // first zero byte.
  line = std::string("2024-01-03,开多,1,2,600000", 27) + std::string("\0,9,9", 5);
  split_deal_line(line.data(), line.size(), &f);  // a zero byte ends the line
  EXPECT_STREQ(f.code, "600000");
}

TEST(TradeLog, ActionCodesAndNumbers) {
  struct Code {
    const char* text;
    int code;
  } codes[] = {{"开多", 1}, {"平多", 2}, {"开空", 3}, {"平空", 4},
               {"", 0},     {"买入", 0}, {"开", 1},   {"多平", 1}};
  // Order matters, not just which characters occur: 平多 is 2, but 多平 is 1, the same as 开 alone.
  for (const Code& c : codes) EXPECT_EQ(deal_action_code(c.text), c.code) << c.text;
  struct Num {
    const char* text;
    double v;
  } nums[] = {{"12.5", 12.5}, {" -3", -3},  {"+.5x", 0.5}, {"1e3", 1000}, {"2e", 2},
              {"", 0},        {"abc", 0},   {"inf", 0},    {"nan", 0},    {"0x10", 0},
              {"-", 0},       {".", 0},     {"7,", 7}};
  // A number is read as far as it makes sense and the rest is ignored: "2e" has no exponent digits
  // and stays 2. Words such as inf and nan, and the hexadecimal form, give 0 and thus never reach
  // a result.
  for (const Num& n : nums) EXPECT_EQ(deal_number(n.text), n.v) << n.text;
  DealFields f{};
  std::strcpy(f.action, "平空");
  std::strcpy(f.number2, "12.5");
  std::strcpy(f.number3, "-4.25");
  // Mode 0 joins the action code and the second field: 4 * 10000 + 12.5. The other modes tried
  // here, a negative one included, return the third field alone. These values are exact in a
  // float, so plain equality will do.
  EXPECT_EQ(deal_value(f, 0), 40012.5f);
  EXPECT_EQ(deal_value(f, 1), -4.25f);
  EXPECT_EQ(deal_value(f, -3), -4.25f);
}

TEST(TradeLog, DatesInEveryFormOnTheExchangesClock) {
  const int64_t jan3 = utc(2024, 1, 3);
  struct Case {
    const char* text;
    int64_t want;  // the bar time the text names; -1: unreadable
  } cases[] = {
      {"2024-01-03", jan3},  // no clock: 00:00
      {"2024-01-03 09:30", utc(2024, 1, 3, 9, 30)},
      {"2024-01-03 09:30:15", utc(2024, 1, 3, 9, 30, 15)},
      {"2024-1-3 9:05", utc(2024, 1, 3, 9, 5)},
      {" 2024-01-03 09", jan3},  // no colon: the clock is not read
      {"2024/01/03 09:30", utc(2024, 1, 3, 9, 30)},
      {"2024/1/3", jan3},
      {"20240103", jan3},
      {"20240103 09:30:15", utc(2024, 1, 3, 9, 30, 15)},
      // Before 08:00 Beijing, and a zone name after the clock, change nothing.
      {"2024-01-03\t07:00 CST", utc(2024, 1, 3, 7)},
      {"2024-02-29 23:59:59", utc(2024, 2, 29, 23, 59, 59)},
      {"2024-03-10 02:30", utc(2024, 3, 10, 2, 30)},  // a clock US Eastern skips
      {"abc", -1},
      {"", -1},
      {"2024-01", -1},
      {"2024-01-03 xx:yy", -1},
      {"2024-01-03 09:30:", -1},
      {"2024-01-0309:30", -1},  // no blank before the clock
      {"2024-02-30", -1},       // days that do not exist are not carried
      {"2023-02-29", -1},
      {"2024-13-01", -1},
      {"2024-00-10", -1},
      {"2024/01/00", -1},
      {"20240132", -1},
      {"2024-01-03 24:00", -1},  // nor clocks
      {"2024-01-03 09:60", -1},
      {"2023-12-31 23:59:60", -1},
      {"2024-01/03", -1},  // one separator throughout
      {"2024.01.03", -1},
      {"24-01-03", -1},
      {"2024-01-031", -1},  // a number is never cut short
      {"202401031", -1},
      {"2024013", -1},
  };
  for (const Case& c : cases) {
    int64_t when = 12345;
    // Only a successful read is held to a value in when; what it contains after a failure is left
    // open.
    EXPECT_EQ(deal_time(c.text, &when), c.want != -1) << c.text;
    if (c.want != -1) EXPECT_EQ(when, c.want) << c.text;
  }
}

// The key is the moment moved to Beijing time (8 hours on) and cut to a whole day. The cut has to
// round down, not toward zero: the last case is -43200, which becomes -14400 after the shift and
// must give -86400, the start of 1969-12-31, and not 0.
TEST(TradeDayKey, TheExchangeDateOfTheMoment) {
  struct Case {
    int64_t moment, key;
  } cases[] = {
      {utc(2024, 1, 3, 20, 0), utc(2024, 1, 4)},         // 01-04 04:00 in Beijing
      {utc(2024, 1, 3, 15, 59, 59), utc(2024, 1, 3)},    // 01-03 23:59:59 in Beijing
      {utc(2024, 1, 3, 16, 0), utc(2024, 1, 4)},
      {utc(1969, 12, 31, 12, 0), utc(1969, 12, 31)},     // before 1970 too
  };
  for (const Case& c : cases) EXPECT_EQ(trade_day_key(c.moment), c.key) << c.moment;
}

// ---------------------------------------------------------------- calls on files

class Calls : public ::testing::Test {
 protected:
  // Each test works in a folder named after itself, emptied first, and the log is removed, so that
  // files and log lines from an earlier run cannot affect the outcome.
  void SetUp() override {
    root_ = std::string("fs_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ + "/host/USERDATA/SELF");
    env_.fs_root = root_;
    // Key 1 fits the 1.0 that Record puts into param1. The trade log sits under key 0, the file
    // number Deal takes from a param2 of 0.
    env_.ini[ini::kAccounts]["1"] = "acct1.inv";
    env_.ini[ini::kFileNames]["0"] = "deals.txt";
    std::remove("VORNEX.log");
  }
  // Returns void because ASSERT_TRUE can only be used in such a function.
  void put(const std::string& rel, const std::string& bytes) {
    ASSERT_TRUE(vx::testing::write_bytes(root_ + "/host/" + rel, bytes));
  }
  std::string log() { return vx::testing::log_file_text(); }
  FakeEnv env_;
  std::string root_;
};

TEST_F(Calls, HostileRecordsStayInsideTheArrays) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<std::string> entries;
  // Runs from before the first bar (2024-01-03) to past the last bar of the longest record
  // (01-09), with kinds 3 and 2 in turn; i & 1 is 0 or 1 for negative i as well.
  for (int i = -3; i < 12; ++i)
    entries.push_back(entry("600000", 2 + (i & 1), utc(2024, 1, 3 + i, 2), 1, 2, 0.5));
  put("USERDATA/SELF/acct1.inv", account(entries));
  std::string log_text = "header\n";
  // The deals fall on 01-07 to 01-21, the first three with a one-digit day. With seven bars these
  // reach the last three; later dates go onto the last bar.
  for (int i = -3; i < 12; ++i)
    log_text += "2024-01-" + std::to_string(10 + i) + " 10:00,开多,1,2,600000\n";
  // Two extremes: 2099 lies beyond what a 32-bit bar time can hold and goes to the last bar, 1969
  // lies before every bar and goes to the first one allowed.
  log_text += "2099-01-01,平空,1,2,600000\n1969-01-01,平空,1,2,600000\n";
  put("deals.txt", log_text);
  // With a count of 0 the result consists of the two guards alone, so a write to slot 0 already
  // shows.
  for (int count : {0, 1, 2, 7}) {
    for (int start : {-100, -1, 0, count - 1, count, count + 5}) {
      for (float arg : {1.0f, nan, inf, -inf, 3.0f}) {
        Record r(days(utc(2024, 1, 3), count), period::kDay);
        r.ci.param1_start = start;
        // 3.0 marks the ordinary call: account 1, with mode 2 for Trade and 1 for TradeTime. The
        // other values go into the parameters as they are, so NaN and the infinities have to
        // survive the conversion to int.
        for (float& v : r.p1) v = arg == 3.0f ? 1.0f : arg;
        r.p2 = arg == 3.0f ? 2.0f : arg;  // mode
        r.p3 = arg;
        Trade_impl(&r.ci);
        EXPECT_TRUE(r.guards_intact()) << "Trade " << count << " " << start << " " << arg;
        // Deal reads param2 as its file number, so it goes back to 0, the key of deals.txt; the
        // odd value stays in param3, Deal's mode.
        r.p2 = 0;
        Deal_impl(&r.ci);
        EXPECT_TRUE(r.guards_intact()) << "Deal " << count << " " << start << " " << arg;
        Record m(std::vector<int64_t>(count, utc(2024, 1, 3, 9, 30)), period::kMinuteSeries);
        // The bars all start at 09:30 and are spread here to one a minute.
        for (int i = 0; i < count; ++i) m.bars[i].time += 60 * i;
        m.ci.param1_start = start;
        m.p2 = arg == 3.0f ? 1.0f : arg;
        TradeTime_impl(&m.ci);
        EXPECT_TRUE(m.guards_intact()) << "TradeTime " << count << " " << start << " " << arg;
      }
    }
  }
}

TEST_F(Calls, TradeReadsEveryBlockOfALargeFile) {
  // 5,000 entries span several read blocks; one entry per block edge.
  std::vector<std::string> entries;
  Record r(days(utc(2024, 1, 1), 10), period::kDay);
  // Entries 999, 1999 and so on to 4999 carry the wanted code, dated 01-01 to 01-05 at 02:00 UTC,
  // which is 10:00 in Beijing on the same date. Each therefore marks a bar of its own, and a part
  // of the file that is skipped leaves its bar at 0.
  for (int i = 0; i < 5000; ++i)
    entries.push_back(entry(i % 1000 == 999 ? "600000" : "000001", 2, utc(2024, 1, 1 + i / 1000, 2),
                            0, 1));
  put("USERDATA/SELF/acct1.inv", account(entries));
  r.ci.param1_start = 0;
  r.p2 = 2;
  EXPECT_EQ(Trade_impl(&r.ci), 0);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(r.at(i), 1.0f) << i;
  // Bars without an entry read 0, not the filler: Trade clears the result before it places values.
  for (int i = 5; i < 10; ++i) EXPECT_EQ(r.at(i), 0.0f) << i;
}

TEST_F(Calls, FilesShorterThanTheirHeaderAreRefused) {
  put("USERDATA/SELF/acct1.inv", std::string(519, '\0'));
  Record r(days(utc(2024, 1, 1), 3), period::kDay);
  r.p2 = 1;
  EXPECT_EQ(Trade_impl(&r.ci), -1);
  // The refused call leaves the result as it was.
  EXPECT_EQ(r.at(0), -7.0f);
  // The same path now holds a full header and a torn entry. That counts as an account without
  // entries: the call succeeds and clears its bars, and it must not answer from the file it saw
  // before.
  put("USERDATA/SELF/acct1.inv", std::string(520 + 43, '\0'));  // no whole entry
  EXPECT_EQ(Trade_impl(&r.ci), 0);
  EXPECT_EQ(r.at(0), 0.0f);
  EXPECT_EQ(log(), "");
}

TEST_F(Calls, DealDropsAnOverlongHeaderWhole) {
  // The header runs to the first line feed, so the 平多 deal glued to the 70,000 filler bytes is
  // part of it and is not a deal. The blank lines hold no code and are passed over. The 开空 deal
  // remains: 3 * 10000 + 6 = 30006.
  put("deals.txt", std::string(70000, 'h') + "2024-01-02,平多,5,1,600000\n" +
                       "\n\n2024-01-02,开空,6,1,600000");  // last line without a line feed
  Record r(days(utc(2024, 1, 1), 3), period::kDay);
  r.p2 = 0;
  r.p3 = 0;
  EXPECT_EQ(Deal_impl(&r.ci), 0);
  EXPECT_EQ(r.at(0), 0.0f);
  EXPECT_EQ(r.at(1), 30006.0f);  // 2024-01-02 00:00 local (UTC+8) lands on 01-02's bar
  EXPECT_EQ(r.at(2), 0.0f);
}

}  // namespace
}  // namespace vx
