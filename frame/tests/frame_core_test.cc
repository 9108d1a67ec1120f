// The frame's plain rules: arguments, texts, the market rule, the path
// builders over settings, the clock tables and the log entry format.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "frame/args.h"
#include "frame/civil.h"
#include "frame/exchange_time.h"
#include "frame/clock.h"
#include "frame/host_folder.h"
#include "frame/log.h"
#include "frame/paths.h"
#include "frame/testing/fake_env.h"
#include "frame/testing/files.h"
#include "frame/text.h"

namespace vx {
namespace {

// Converting a double outside int's range is undefined in C++, so trunc_int has to settle NaN and
// the range before it casts: NaN gives 0, and 1e20 or infinity gives the nearest int limit. The
// lowest int is written as -2147483647 - 1 because 2147483648 by itself does not fit an int.
TEST(Args, TruncationTowardZeroAndHostileValues) {
  EXPECT_EQ(trunc_int(2.9), 2);
  EXPECT_EQ(trunc_int(-2.9), -2);
  EXPECT_EQ(trunc_int(std::nan("")), 0);
  EXPECT_EQ(trunc_int(1e20), 2147483647);
  EXPECT_EQ(trunc_int(-1e20), -2147483647 - 1);
  EXPECT_EQ(trunc_int(std::numeric_limits<double>::infinity()), 2147483647);
}

// The start field decides how param1 is read. With start 0 it is a series, and the value is the
// last of count elements, here series[2] = 3. With start -1 it points to a single number, so the
// first element, 1, is returned whatever count says.
TEST(Args, CurrentValueOfSeriesAndNumber) {
  float series[3] = {1, 2, 3};
  tagCALCINFO ci{};
  ci.count = 3;
  ci.param1 = series;
  float v = 0;
  ci.param1_start = 0;
  ASSERT_TRUE(current_value(&ci, &v));
  EXPECT_EQ(v, 3);
  ci.param1_start = -1;
  ASSERT_TRUE(current_value(&ci, &v));
  EXPECT_EQ(v, 1);
  ci.param1_start = 0;
  ci.count = 0;  // a series with no last bar
  EXPECT_FALSE(current_value(&ci, &v));
  ci.param1 = nullptr;
  EXPECT_FALSE(current_value(&ci, &v));
}

// A failed add empties the buffer as well as clearing ok(). A caller that overlooks ok() then
// holds an empty text, not a cut path that could name some other file.
TEST(Text, BuilderFailsWholeRatherThanCutting) {
  char buf[8];
  TextBuf b(buf, sizeof buf);
  b.add("abc").add_int(-12);
  EXPECT_TRUE(b.ok());
  EXPECT_STREQ(buf, "abc-12");
  b.add("xy");  // 8 bytes with the terminator: does not fit
  EXPECT_FALSE(b.ok());
  EXPECT_STREQ(buf, "");
}

// The three characters take bytes 2-3, 4-5 and 6-7, so the text is 8 bytes long only if literals
// are compiled as GBK. A limit of 5 falls inside the second character and drops back to 4; a limit
// of 3 drops back to 2.
TEST(Text, GbkCutNeverSplitsACharacter) {
  const char* s = "ab自选股";  // a b + three double-byte characters
  EXPECT_EQ(gbk_cut_length(s, 8, 8), 8u);
  EXPECT_EQ(gbk_cut_length(s, 8, 5), 4u);
  EXPECT_EQ(gbk_cut_length(s, 8, 3), 2u);
  char out[6];
  // Unlike TextBuf, copy_cut keeps what fits and reports the cut by returning false. Six bytes
  // leave five for text, and the cut rule brings that down to four.
  EXPECT_FALSE(copy_cut(out, sizeof out, s));
  EXPECT_STREQ(out, "ab自");
}

// A plain name can stand as one component of a path: separators, a drive colon, wildcards, control
// characters and the two dot names are refused, while a dot inside a name is fine.
TEST(Text, PlainNames) {
  struct Case {
    const char* name;
    bool plain;
  } cases[] = {
      {"自选股8", true}, {"强势股", true}, {"a.b", true},     {"", false},
      {"..", false},    {".", false},     {"a\\b", false},   {"a/b", false},
      {"C:x", false},   {"..\\x", false}, {"x\ty", false},   {"a?b", false},
      {"\x95\x5c", true},  // a GBK character whose second byte is 0x5C
      {"\x95", false},     // a lead byte alone
  };
  for (const auto& c : cases) EXPECT_EQ(is_plain_name(c.name), c.plain) << c.name;
}

// A GBK trail byte may have the value of an ASCII letter. Lowering bytes one by one would turn
// 0x81 0x41 into 0x81 0x61, another character, and two different names would compare equal.
TEST(Text, CaseFoldTakesGbkCharactersWhole) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"SH600000.dat", "sh600000.DAT", true},  // ASCII letters fold
      {"Trade", "trade", true},
      {"a[", "A{", false},                      // only letters fold
      {"\x81\x41", "\x81\x61", false},          // 丄 and 乤: a trail byte's case counts
      {"\x81\x41", "\x81\x41", true},
      {"x\x81\x41Y", "X\x81\x41y", true},       // letters around a character fold
      {"x\x81\x41", "x\x81\x61", false},
      {"\xB0\x41", "\xB0\x61", false},          // a lead byte of another row
      {"\x81", "\x81", true},                    // a lead byte alone at the end
      {"a", "ab", false},
      {"", "", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(same_folded(c.a, std::strlen(c.a), c.b, std::strlen(c.b)), c.same) << c.a << " " << c.b;
    // Comparing in place and comparing folded copies must agree on every row; otherwise code that
    // uses folded names as keys and code that compares names directly would disagree on what is
    // the same file.
    EXPECT_EQ(fold_case(c.a) == fold_case(c.b), c.same) << c.a << " " << c.b;
  }
  EXPECT_EQ(fold_case(std::string("AB\x81\x41Z")), "ab\x81\x41z");
  EXPECT_EQ(fold_case(std::string("\x81")), "\x81");
}

// The index flag matters where a code is shared: 000001 is SH as an index and SZ as a security in
// the full form, yet SZ in both other forms either way. The pairs 399000/399001 and 599999/600000
// hold the two sides of a range limit, so a comparison off by one shows up here.
TEST(MarketPrefix, ThreeForms) {
  struct Case {
    const char* code;
    bool index;
    const char* full;
    const char* block;
    const char* exchange;
  } cases[] = {
      {"00700", false, "HK", "HK", "SZ"},  {"900901", false, "B$", "SH", "SH"},
      {"000001", true, "SH", "SZ", "SZ"},  {"000001", false, "SZ", "SZ", "SZ"},
      {"399001", true, "SZ", "SZ", "SZ"},  {"399000", true, "SH", "SZ", "SZ"},
      {"600000", false, "SH", "SH", "SH"}, {"599999", false, "SZ", "SZ", "SZ"},
      {"990001", true, "B$", "SH", "SH"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(market_prefix(c.code, c.index, PrefixForm::kFull), c.full) << c.code;
    EXPECT_STREQ(market_prefix(c.code, c.index, PrefixForm::kBlock), c.block) << c.code;
    EXPECT_STREQ(market_prefix(c.code, c.index, PrefixForm::kExchange), c.exchange) << c.code;
  }
}

TEST(HostFolder, IsThePathUpToItsLastBackslash) {
  struct Case {
    std::string exe;
    bool ok;
    const char* folder;
  } cases[] = {
      {"D:\\host\\dzh.exe", true, "D:\\host\\"},
      {"D:\\dzh.exe", true, "D:\\"},
      // 0x5C as the second byte of a GBK character is no separator.
      {"D:\\\x81\\host\\\x95\\.exe", true, "D:\\\x81\\host\\"},
      {"dzh.exe", false, ""},
      {"", false, ""},
      {"D:\\" + std::string(kPathCap, 'h') + "\\dzh.exe", false, ""},
  };
  for (const Case& c : cases) {
    // The old text shows that a refusal also clears the buffer: the failing rows expect an empty
    // string, not what was there before.
    char buf[kPathCap] = "old";
    EXPECT_EQ(host_folder_of(c.exe.c_str(), buf), c.ok) << c.exe;
    EXPECT_STREQ(buf, c.folder) << c.exe;
  }
}

// The path builders take no environment argument, so they reach the settings and the host path
// through the FakeEnv alive at the time. googletest builds a new fixture for each test, so
// settings made in one test do not reach the next.
class Paths : public ::testing::Test {
 protected:
  FakeEnv env;
  char buf[kPathCap];
};

TEST_F(Paths, DefaultsUnderTheHostFolder) {
  ASSERT_TRUE(host_folder(buf));
  EXPECT_STREQ(buf, "D:\\host\\");
  ASSERT_TRUE(block_path_by_number(buf, 3));
  EXPECT_STREQ(buf, "D:\\host\\userdata\\block\\自选股3.BLK");
  ASSERT_EQ(make_selfdata_fn(buf, 12, "600000", false), SelfDataPath::kBuilt);
  EXPECT_STREQ(buf, "D:\\host\\userdata\\SelfData\\DATA12\\SH600000.dat");
  // Building a self-data path has a side effect: the folder for that data number is created on the
  // way, before the file name is handed back.
  EXPECT_TRUE(env.made_dirs.count("D:\\host\\userdata\\SelfData\\DATA12"));
  ASSERT_EQ(make_selfdata_fn(buf, 12, "399001", true), SelfDataPath::kBuilt);
  EXPECT_STREQ(buf, "D:\\host\\userdata\\SelfData\\DATA12\\SZ399001.dat");
  ASSERT_TRUE(data_file_path(buf, 5));
  EXPECT_STREQ(buf, "D:\\host\\5.dat");
  ASSERT_TRUE(account_file_path(buf, 1));
  EXPECT_STREQ(buf, "D:\\host\\USERDATA\\SELF\\账户1.inv");
  ASSERT_TRUE(data_file_path(buf, -2));
  EXPECT_STREQ(buf, "D:\\host\\-2.dat");
  ASSERT_TRUE(block_path_by_name(buf, "强势"));
  EXPECT_STREQ(buf, "D:\\host\\userdata\\block\\强势.BLK");
}

// A root setting replaces only the host folder, so the fixed subfolders still follow it. Names
// differ in reach: a block or self-data setting replaces the bare name and .BLK or the security's
// file name is still added, while a data or account file setting replaces the whole file name,
// extension included.
TEST_F(Paths, SettingsMoveRootsAndRename) {
  env.ini["路径"]["BLOCK_PATH"] = "E:\\blocks\\";
  env.ini["路径"]["PATH"] = "F:\\d\\";
  env.ini["路径"]["DATA_PATH"] = "G:\\";
  env.ini["路径"]["INV_PATH"] = "H:\\i\\";
  env.ini["板块名"]["3"] = "Favourites";
  env.ini["板块名"]["强势"] = "Strong";
  env.ini["自定义数据名"]["12"] = "MINE";
  env.ini["文件名"]["5"] = "five.bin";
  env.ini["投资账户"]["1"] = "a.inv";
  ASSERT_TRUE(block_path_by_number(buf, 3));
  EXPECT_STREQ(buf, "E:\\blocks\\userdata\\block\\Favourites.BLK");
  ASSERT_TRUE(block_path_by_name(buf, "强势"));
  EXPECT_STREQ(buf, "E:\\blocks\\userdata\\block\\Strong.BLK");
  ASSERT_EQ(make_selfdata_fn(buf, 12, "00700", false), SelfDataPath::kBuilt);
  EXPECT_STREQ(buf, "F:\\d\\userdata\\SelfData\\MINE\\HK00700.dat");
  ASSERT_TRUE(data_file_path(buf, 5));
  EXPECT_STREQ(buf, "G:\\five.bin");
  ASSERT_TRUE(account_file_path(buf, 1));
  EXPECT_STREQ(buf, "H:\\i\\USERDATA\\SELF\\a.inv");
}

TEST_F(Paths, TooLongIsAFailureNeverAShorterPath) {
  // The root is 251 characters; the folders add 24 and the file name with its backslash 13, which
  // makes 288.
  env.ini["路径"]["PATH"] = std::string(250, 'x') + "\\";
  EXPECT_EQ(make_selfdata_fn(buf, 12, "600000", false), SelfDataPath::kTooLong);
  EXPECT_STREQ(buf, "");
  env.exe_path = "D:\\" + std::string(270, 'h') + "\\dzh.exe";
  EXPECT_FALSE(block_path_by_number(buf, 1));
  env.exe_path = "dzh.exe";  // no folder at all
  EXPECT_FALSE(host_folder(buf));
  EXPECT_FALSE(data_file_path(buf, 1));
}

TEST_F(Paths, LongHostFolderStillWorksByDefault) {
  env.exe_path = "D:\\" + std::string(60, 'h') + "\\dzh.exe";
  ASSERT_TRUE(block_path_by_number(buf, 1));
  EXPECT_EQ(std::string(buf), "D:\\" + std::string(60, 'h') + "\\userdata\\block\\自选股1.BLK");
}

TEST_F(Paths, MissingParentLogsAndLeavesTheFolderPath) {
  // Entries are appended, so a log left by an earlier test could satisfy the search below.
  std::remove("VORNEX.log");
  env.missing_parent.insert("D:\\host\\userdata\\SelfData\\DATA12");
  ASSERT_EQ(make_selfdata_fn(buf, 12, "600000", false), SelfDataPath::kFolderNotMade);
  // Here the buffer holds the folder and no file name, whereas kTooLong leaves it empty. Callers
  // must look at the result before they open the path.
  EXPECT_STREQ(buf, "D:\\host\\userdata\\SelfData\\DATA12");
  EXPECT_NE(testing::log_file_text().find("make_selfdata_fn 建目录路径错误 D:\\host\\userdata\\SelfData\\DATA12"),
            std::string::npos);
}

TEST(Civil, DayNumbersBothWays) {
  struct Case {
    int y, m, d;
    int64_t days;
  } cases[] = {{1970, 1, 1, 0},       {1969, 12, 31, -1},    {2000, 2, 29, 11016},
               {2024, 3, 1, 19783},   {1900, 3, 1, -25508},  {2100, 12, 31, 47846}};
  for (const auto& c : cases) {
    EXPECT_EQ(days_from_civil(c.y, c.m, c.d), c.days) << c.y << "-" << c.m << "-" << c.d;
    CivilDate back = civil_from_days(c.days);
    EXPECT_EQ(back.year, c.y);
    EXPECT_EQ(back.month, c.m);
    EXPECT_EQ(back.day, c.d);
  }
  // Division must round down, not toward zero as C++ does: -1 / 86400 is 0, which would put the
  // last second of 1969 into the first day of 1970.
  EXPECT_EQ(day_number(-1), -1);
  EXPECT_EQ(day_number(86399), 0);
  EXPECT_EQ(day_number(-86400), -1);
  EXPECT_EQ(day_number(-86401), -2);
}

TEST(Civil, DatesAndClockTimesAsTheyAre) {
  struct Case {
    int y, mo, d;
    bool date;
  } dates[] = {
      {2024, 2, 29, true}, {2023, 2, 29, false}, {2000, 2, 29, true}, {1900, 2, 29, false},
      {2024, 4, 31, false}, {2024, 12, 31, true}, {2024, 13, 1, false}, {2024, 0, 1, false},
      {2024, 1, 0, false},
  };
  for (const auto& c : dates) EXPECT_EQ(is_civil_date(c.y, c.mo, c.d), c.date) << c.y << "-" << c.mo << "-" << c.d;
  EXPECT_TRUE(is_clock_time(0, 0, 0));
  EXPECT_TRUE(is_clock_time(23, 59, 59));
  EXPECT_FALSE(is_clock_time(24, 0, 0));
  EXPECT_FALSE(is_clock_time(9, 60, 0));
  EXPECT_FALSE(is_clock_time(9, 0, 60));
  EXPECT_FALSE(is_clock_time(-1, 0, 0));
}

// Months are carried into the year before days are counted, so day 30 of February 2024 runs one
// past its 29 days into 1 March. The last row shows that -1 is an ordinary result, one second
// before 1970, and cannot serve as an error mark.
TEST(Civil, FieldsCarryAsMktimeDoes) {
  struct Case {
    int y, mo, d, h, mi, s;
    int64_t want;  // the same moment written with fields in range
  } cases[] = {
      {2024, 3, 4, 10, 0, 0, civil_seconds(2024, 3, 4, 10)},
      {2024, 0, 31, 0, 0, 0, civil_seconds(2023, 12, 31)},   // month 0: December before
      {2024, -1, 30, 0, 0, 0, civil_seconds(2023, 11, 30)},
      {2024, 13, 1, 0, 0, 0, civil_seconds(2025, 1, 1)},
      {2024, 2, 30, 0, 0, 0, civil_seconds(2024, 3, 1)},     // leap year: 29 days
      {2024, 1, 0, 0, 0, 0, civil_seconds(2023, 12, 31)},
      {2024, 1, 1, 24, 0, 0, civil_seconds(2024, 1, 2)},
      {1970, 1, 1, 0, 0, -1, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(civil_seconds(c.y, c.mo, c.d, c.h, c.mi, c.s), c.want)
        << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi << ":" << c.s;
  for (int64_t t : {int64_t{-1}, int64_t{0}, int64_t{1709546399}, int64_t{2147483647}}) {
    CivilTime f = civil_time(t);
    EXPECT_EQ(civil_seconds(f.year, f.month, f.day, f.hour, f.minute, f.second), t);
  }
  CivilTime f = civil_time(-1);  // the last second before 1970
  EXPECT_EQ(f.year * 10000 + f.month * 100 + f.day, 19691231);
  EXPECT_EQ(f.hour * 10000 + f.minute * 100 + f.second, 235959);
}

// Minutes count on from 6 at 9:30 to 125 at 11:29, and from 126 at 13:00 to 245 at 14:59, where
// they stay. The break has values of its own, 185 and then 215, so the result does not grow
// steadily with the clock: 12:59 gives 215 and 13:00 gives 126.
TEST(Clock, TradingMinuteTable) {
  struct Case {
    int h, m;
    float v;
  } cases[] = {{0, 0, 0},     {9, 24, 0},    {9, 25, 5},    {9, 29, 5},   {9, 30, 6},
               {11, 29, 125}, {11, 30, 185}, {12, 58, 185}, {12, 59, 215}, {13, 0, 126},
               {14, 59, 245}, {15, 0, 245},  {16, 0, 245},  {23, 59, 245}};
  for (const auto& c : cases) EXPECT_EQ(trading_minute(c.h, c.m), c.v) << c.h << ":" << c.m;
  // The digits read hhmmss: 9 * 10000 + 5 * 100 + 3 = 90503. The largest, 235959, is below 2^24,
  // so a float holds each value exactly and equality is a fair test.
  EXPECT_EQ(systime_value(9, 5, 3), 90503.0f);
  EXPECT_EQ(systime_value(14, 5, 9), 140509.0f);
}

TEST(Log, EntryFormats) {
  FakeEnv env;
  env.utc_offset = 8 * 3600;
  // 2012-06-28 14:05:09 local (UTC+8) = 06:05:09 UTC
  env.now = 1340863509;
  std::remove("VORNEX.log");
  log_text2("make_selfdata_fn 建目录路径错误", "D:\\host\\userdata\\SelfData\\DATA12");
  log_text_int("savedate 参数错误 444 sno=", -1);
  log_text3("a", "b", "c");
  log_text("plain");
  log_text_time("time=", bar_time_from_fields(2012, 6, 27, 9, 30));
  std::string nl = "\n";
#ifdef _WIN32
  nl = "\r\n";  // text mode
#endif
  // Each entry starts with its line break and none follows the last one. log_text_time puts no
  // space after the arrow or after its label, unlike the other forms.
  std::string want = nl + "12-06-28 14:05:09 -> make_selfdata_fn 建目录路径错误 D:\\host\\userdata\\SelfData\\DATA12" +
                     nl + "12-06-28 14:05:09 -> savedate 参数错误 444 sno= -1" + nl +
                     "12-06-28 14:05:09 -> a b c" + nl + "12-06-28 14:05:09 -> plain" + nl +
                     "12-06-28 14:05:09 ->time=2012-06-27 09:30:00";
  EXPECT_EQ(testing::log_file_text(), want);
}

TEST(Log, TimesAreTheBarTimesOwnFieldsTheStampTheMachinesClock) {
  FakeEnv env;
  env.now = 1340863509;  // 2012-06-28 06:05:09 UTC
  struct Zone {
    int offset;
    const char* stamp;
  } zones[] = {{8 * 3600, "12-06-28 14:05:09"}, {0, "12-06-28 06:05:09"}, {-4 * 3600, "12-06-28 02:05:09"}};
  for (const Zone& z : zones) {
    env.utc_offset = z.offset;
    std::remove("VORNEX.log");
    log_text_time("bar=", bar_time_from_fields(2012, 6, 27, 10, 5));
    log_text_time("day=", bar_time_from_fields(2012, 6, 27));
    // 01:30 UTC prints as 09:30 in all three zones: a moment becomes a bar time at a fixed UTC+8,
    // and only the stamp follows the machine's offset.
    log_text_time("time=", bar_time_of_moment(1340760600));  // 2012-06-27 01:30 UTC
    std::string nl = "\n";
#ifdef _WIN32
    nl = "\r\n";
#endif
    const std::string s = z.stamp;
    EXPECT_EQ(testing::log_file_text(), nl + s + " ->bar=2012-06-27 10:05:00" + nl + s +
                                            " ->day=2012-06-27 00:00:00" + nl + s +
                                            " ->time=2012-06-27 09:30:00")
        << z.offset;
  }
}

// January and December are the ends of the month range, where a month counted from 0 would print
// as 00 or 11. The 2000-character text must arrive uncut.
TEST(Log, MonthsAndLongEntries) {
  FakeEnv env;
  env.utc_offset = 0;
  env.now = 1325376000;  // 2012-01-01 00:00:00
  std::remove("VORNEX.log");
  std::string big(2000, 'z');
  log_text(big.c_str());
  std::string got = testing::log_file_text();
  EXPECT_NE(got.find("12-01-01 00:00:00 -> " + big), std::string::npos);
  env.now = 1354320000;  // 2012-12-01
  std::remove("VORNEX.log");
  log_text("x");
  EXPECT_NE(testing::log_file_text().find("12-12-01"), std::string::npos);
}

}  // namespace
}  // namespace vx
