// The plain code of the quote export: the history file format and its time
// alignment, Save2Mt4 over a fake environment (with the I/O faults it must
// survive), and the quote database exports over a fake store.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "export/hst_file.h"
#include "export/quote_db.h"
#include "export/save2mt4.h"
#include "export/tests/log_reader.h"
#include "frame/civil.h"
#include "frame/paths.h"
#include "frame/testing/fake_env.h"
#include "frame/testing/files.h"

namespace {

using export_test::clear_log;
using export_test::log_entries;
using vx::HstFile;
using vx::QuoteRow;
using vx::QuoteStore;

// Pins down the history file's bytes, the Save2Mt4 export and the two quote database exports
// without a real database. Record builds a call record that points into vectors it owns and fills
// result with kUntouched, so a test can tell a slot the export wrote from one it left alone. File
// tests run on a scratch folder that FakeEnv puts in place of the D: drive; database tests pass
// FakeStore::open to the exports and read what arrived from a Shared owned by the fixture. Tests
// that compare log lines for several calls run clear_log() between them.
constexpr float kUntouched = -7777.0f;

// Seconds since 1970 of a UTC calendar moment.
int64_t utc(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0) {
  return vx::civil_seconds(y, m, d, hh, mm, ss);
}

// Bar i has each figure raised by i, so bar 1 opens at 11.25 and closes at 11.5. Within a bar the
// six figures differ, which exposes swapped fields, and these fractions are exact in a float, so
// comparing them with the doubles of the file needs no tolerance.
std::vector<QuoteBar> bars_from(int64_t first, int step, int n) {
  std::vector<QuoteBar> out;
  for (int i = 0; i < n; ++i) {
    QuoteBar b{};
    // Multiplied in 64 bits and then narrowed, so the last bar's time still has to fit in 32 bits.
    b.time = static_cast<int32_t>(first + static_cast<int64_t>(i) * step);
    b.open = 10.25f + i;
    b.high = 11.5f + i;
    b.low = 9.75f + i;
    b.close = 10.5f + i;
    b.volume = 1000.0f + i;
    b.amount = 20000.0f + i;
    out.push_back(b);
  }
  return out;
}

// A call record over vectors owned by the test.
struct Record {
  // ci points into these vectors. A change that reallocates them, such as adding a bar, leaves ci
  // with dangling pointers and an old count.
  std::vector<QuoteBar> bars;
  std::vector<float> result, p1;
  float p2 = 1, p3 = 1;
  char label[64] = "600000";
  tagCALCINFO ci{};

  // param2 and param3 stay null from ci's initialiser; a test that needs the second argument sets
  // ci.param2 itself.
  explicit Record(std::vector<QuoteBar> b, int data_type = period::kDay) : bars(std::move(b)) {
    result.assign(bars.size(), kUntouched);
    // At least one element even without bars, so that param1 has something to point to and a test
    // with no bars is not mistaken for one with no first argument.
    p1.assign(bars.size() ? bars.size() : 1, 1.0f);
    ci.label = label;
    ci.count = static_cast<int>(bars.size());
    ci.data = bars.data();
    ci.param1_start = 0;
    ci.param1 = p1.data();
    ci.result = result.data();
    ci.data_type = data_type;
  }
  Record& code(const char* c, bool index = false) {
    // Copies at most 63 characters; the last byte of label is still zero from its initialiser, so
    // the text stays terminated.
    std::strncpy(label, c, sizeof label - 1);
    ci.is_index = index;
    return *this;
  }
};

// Copies the value's bytes as they lie in memory, so the result is little-endian only on a
// little-endian host.
std::string le32(int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
std::string le64(double v) { return std::string(reinterpret_cast<const char*>(&v), 8); }

// ---------------------------------------------------------------- HST file

TEST(HstFile, HeaderRecordsAndClosingRecordByteForByte) {
  // Bars stamped 08:00, while the records expected below carry midnight: the daily period cuts the
  // time of day away.
  std::vector<QuoteBar> bars = bars_from(utc(2024, 1, 2, 8), 86400, 2);
  std::string got = vx::build_hst("SZ000001", 1440, bars.data(), 0, 2);

  // The header adds up to 4 + 64 + 12 + 4 * 4 + 52 = 148 bytes; the symbol's 12 are eight letters
  // and digits plus four zeros.
  std::string want = le32(400);
  std::string copyright = "(C)opyright 2003, MetaQuotes Software Corp.";
  want += copyright + std::string(64 - copyright.size(), '\0');
  want += std::string("SZ000001") + std::string(4, '\0');
  want += le32(1440) + le32(2) + le32(0) + le32(0) + std::string(52, '\0');
  ASSERT_EQ(want.size(), 148u);
  for (int i = 0; i < 2; ++i) {
    want += le32(static_cast<int32_t>(utc(2024, 1, 2 + i)));
    // Low comes before high in a record, unlike the order of the fields in bars_from.
    want += le64(bars[i].open) + le64(bars[i].low) + le64(bars[i].high) + le64(bars[i].close) +
            le64(bars[i].volume);
  }
  // The closing record is dated one period after the last bar, 3 January plus a day, and its five
  // doubles are zero: 4 + 40 = 44 bytes, the same size as a bar's record.
  want += le32(static_cast<int32_t>(utc(2024, 1, 4))) + std::string(40, '\0');
  EXPECT_EQ(got, want);
}

TEST(HstFile, PeriodTable) {
  // Pairs of data type and minutes. 0 means the type has no history file, and save2mt4_impl then
  // returns -1. The zero rows include 2 and 11, the neighbours on both sides of the accepted range
  // 3 to 10.
  const int want[][2] = {{3, 1},     {4, 5},      {5, 15}, {6, 30}, {7, 60}, {8, 1440},
                         {9, 10080}, {10, 43200}, {1, 0},  {2, 0},  {0, 0},  {11, 0}, {-1, 0}};
  for (const auto& w : want) EXPECT_EQ(vx::hst_period_minutes(w[0]), w[1]) << w[0];
}

// in and out are 64 bits wide so that utc() results go in unchanged; the call below narrows in to
// the 32 bits of a bar's time.
struct TimeCase {
  const char* what;
  int period;
  int64_t in, out;
};

TEST(HstFile, BarTimes) {
  // Minute and day periods cut by plain division: -90 / 60 is -1, which gives -60 where rounding
  // down would give -120. Weeks go back to Sunday and months to the first, also before 1970.
  // INT32_MIN falls on a Friday in 1901 whose Sunday lies below the 32-bit range, so the result is
  // held at INT32_MIN.
  const TimeCase cases[] = {
      {"1 minute keeps whole minutes", 1, utc(2024, 3, 5, 10, 7, 30), utc(2024, 3, 5, 10, 7)},
      {"15 minutes", 15, utc(2024, 3, 5, 10, 7, 30), utc(2024, 3, 5, 10, 0)},
      {"60 minutes", 60, utc(2024, 3, 5, 10, 59, 59), utc(2024, 3, 5, 10, 0)},
      {"a day", 1440, utc(2024, 3, 5, 8), utc(2024, 3, 5)},
      {"before 1970 the cut is toward zero", 1, -90, -60},
      {"a Wednesday goes back to its Sunday", 10080, utc(2024, 1, 3, 8), utc(2023, 12, 31)},
      {"a Sunday stays", 10080, utc(2023, 12, 31, 0, 0, 1), utc(2023, 12, 31)},
      {"a Saturday's last second", 10080, utc(2024, 1, 6, 23, 59, 59), utc(2023, 12, 31)},
      {"a week before 1970", 10080, utc(1969, 12, 31, 12), utc(1969, 12, 28)},
      {"a month goes back to its first day", 43200, utc(2024, 2, 29, 12), utc(2024, 2, 1)},
      {"the first of a month stays", 43200, utc(2024, 1, 1), utc(2024, 1, 1)},
      {"December", 43200, utc(2023, 12, 31, 23, 59, 59), utc(2023, 12, 1)},
      {"a month before 1970", 43200, utc(1969, 12, 15), utc(1969, 12, 1)},
      {"the earliest week is held at the range", 10080, INT32_MIN, INT32_MIN},
      {"the latest month", 43200, INT32_MAX, utc(2038, 1, 1)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(vx::hst_bar_time(static_cast<int32_t>(c.in), c.period), c.out) << c.what;
}

TEST(HstFile, WhichBarsAndTheClosingRecord) {
  // Stamps run 10:07:30, 10:22:30 and so on. Bar 5 is at 11:22:30 and is filed under 11:15; bar 7
  // is at 11:52:30 and is filed under 11:45, which puts the closing record at 12:00.
  std::vector<QuoteBar> bars = bars_from(utc(2024, 3, 5, 10, 7, 30), 900, 8);
  HstFile f;
  // Bars 5 to 7, then the closing record one period after bar 7.
  std::string s = vx::build_hst("SH600000", 15, bars.data(), 5, 8);
  ASSERT_TRUE(vx::decode_hst(s.data(), s.size(), &f));
  ASSERT_EQ(f.records.size(), 4u);
  EXPECT_EQ(f.records[0].time, utc(2024, 3, 5, 11, 15));
  EXPECT_EQ(f.records[0].high, bars[5].high);
  EXPECT_EQ(f.records[3].time, utc(2024, 3, 5, 11, 45) + 900);
  EXPECT_EQ(f.records[3].open, 0.0);
  EXPECT_EQ(f.records[3].volume, 0.0);
  // A first index below 0 starts at bar 0.
  s = vx::build_hst("SH600000", 15, bars.data(), -3, 8);
  ASSERT_TRUE(vx::decode_hst(s.data(), s.size(), &f));
  // Eight bars and the closing record.
  EXPECT_EQ(f.records.size(), 9u);
  // No bar: the header and a closing record of time 0.
  for (int first : {8, 13}) {
    // Tried with the first index equal to the count and past it; neither may read a bar.
    s = vx::build_hst("SH600000", 15, bars.data(), first, 8);
    ASSERT_EQ(s.size(), 148u + 44u);
    ASSERT_TRUE(vx::decode_hst(s.data(), s.size(), &f));
    EXPECT_EQ(f.records[0].time, 0);
  }
  // The closing record of a bar at the end of time stays in range.
  bars[0].time = INT32_MAX;
  // INT32_MAX is 03:14:07 on 19 January 2038. Its day starts at midnight, and one day later is
  // already out of range, so the closing time is held at INT32_MAX instead of wrapping to a
  // negative one.
  s = vx::build_hst("SH600000", 1440, bars.data(), 0, 1);
  ASSERT_TRUE(vx::decode_hst(s.data(), s.size(), &f));
  EXPECT_EQ(f.records[1].time, INT32_MAX);
}

TEST(HstFile, SymbolHoldsElevenBytesAndNeverSplitsACharacter) {
  HstFile f;
  // With a count of 0 the bars pointer is not read, so null will do.
  std::string s = vx::build_hst("SH1234567890123", 1, nullptr, 0, 0);
  ASSERT_TRUE(vx::decode_hst(s.data(), s.size(), &f));
  EXPECT_STREQ(f.header.symbol, "SH123456789");
  EXPECT_EQ(s[68 + 11], '\0');
  s = vx::build_hst("SH123456789中", 1, nullptr, 0, 0);  // the character's two bytes would not fit
  ASSERT_TRUE(vx::decode_hst(s.data(), s.size(), &f));
  EXPECT_STREQ(f.header.symbol, "SH123456789");
}

TEST(HstFile, DecoderTakesAnyBytes) {
  HstFile f;
  // One byte short of the 148-byte header, which is the least the decoder accepts.
  std::string s(147, 'x');
  EXPECT_FALSE(vx::decode_hst(s.data(), s.size(), &f));
  EXPECT_FALSE(vx::decode_hst(nullptr, 0, &f));
  // Text fields without terminators, and a cut last record.
  s = std::string(148 + 44 + 43, '\x7f');
  ASSERT_TRUE(vx::decode_hst(s.data(), s.size(), &f));
  // The texts fill their fields completely, 64 and 12 bytes, and strlen still stops there: the
  // decoded header must keep room for a terminator beyond the width the file gives each field.
  EXPECT_EQ(std::strlen(f.header.copyright), 64u);
  EXPECT_EQ(std::strlen(f.header.symbol), 12u);
  EXPECT_EQ(f.records.size(), 1u);
  // 43 bytes are one short of a record, so they are counted as trailing bytes and not decoded.
  EXPECT_EQ(f.trailing_bytes, 43u);
  EXPECT_EQ(f.header.period, 0x7f7f7f7f);
  // A written file decodes to what was written.
  std::vector<QuoteBar> bars = bars_from(utc(2024, 3, 5), 86400, 3);
  s = vx::build_hst("B$900901", 1440, bars.data(), 0, 3);
  ASSERT_TRUE(vx::decode_hst(s.data(), s.size(), &f));
  EXPECT_EQ(f.header.version, 400);
  EXPECT_STREQ(f.header.copyright, vx::kHstCopyright);
  EXPECT_STREQ(f.header.symbol, "B$900901");
  EXPECT_EQ(f.header.period, 1440);
  EXPECT_EQ(f.header.digits, 2);
  EXPECT_EQ(f.trailing_bytes, 0u);
  // Three bars and the closing record, so records[2] is the last real bar.
  ASSERT_EQ(f.records.size(), 4u);
  EXPECT_EQ(f.records[2].close, bars[2].close);
  EXPECT_EQ(f.records[2].low, bars[2].low);
  EXPECT_EQ(f.records[2].volume, bars[2].volume);
}

// ---------------------------------------------------------------- Save2Mt4

std::string slurp(const std::filesystem::path& p) {
  // A file that cannot be read comes back as an empty string, which makes the comparison in the
  // test fail without an exception.
  return vx::testing::read_bytes(p.string()).value_or("");
}

class Save2Mt4 : public ::testing::Test {
 protected:
  void SetUp() override {
    root = std::filesystem::current_path() / "fs";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "mt4");
    env.fs_root = root.string();
    env.now = utc(2024, 6, 1, 1);
    env.ini["路径"]["MT4_PATH"] = "D:\\mt4\\";
    clear_log();
  }
  std::filesystem::path file(const std::string& name) { return root / "mt4" / name; }

  vx::FakeEnv env;
  std::filesystem::path root;
};

TEST_F(Save2Mt4, WritesTheFileSetsTheHighsAndReturnsTheFirstBar) {
  Record r(bars_from(utc(2024, 3, 5, 10, 7, 30), 900, 8), period::kMin15);
  r.ci.param1_start = 5;
  // The return value is the first exported index, not a number of bars: bars 5, 6 and 7 go out,
  // and with the closing record the file holds four records.
  EXPECT_EQ(vx::save2mt4_impl(&r.ci), 5);
  HstFile f;
  std::string bytes = slurp(file("SH60000015.HST"));
  ASSERT_TRUE(vx::decode_hst(bytes.data(), bytes.size(), &f));
  EXPECT_EQ(f.header.period, 15);
  EXPECT_STREQ(f.header.symbol, "SH600000");
  EXPECT_EQ(f.records.size(), 4u);
  // Slots before the start index must keep kUntouched; the exported ones receive the bar's high.
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(r.result[i], i >= 5 ? r.bars[i].high : kUntouched) << i;
  EXPECT_TRUE(log_entries().empty());
  // The write goes through a temporary file beside the target, and none may be left after success.
  EXPECT_EQ(vx::testing::temp_files_in(file("").string()), "");
}

TEST_F(Save2Mt4, FileNamesFollowTheFullMarketPrefix) {
  // A name is symbol, minutes and extension run together: SZ000001 and 1440 give SZ0000011440.HST.
  // The same code 000001 goes to SZ as a stock and to SH as an index, so a wrong is_index would
  // write another security's file.
  struct {
    const char* code;
    bool index;
    int type;
    const char* name;
  } cases[] = {
      {"000001", false, period::kDay, "SZ0000011440.HST"},
      {"000001", true, period::kDay, "SH0000011440.HST"},
      {"399001", true, period::kWeek, "SZ39900110080.HST"},
      {"399000", true, period::kMonth, "SH39900043200.HST"},
      {"900901", false, period::kMin1, "B$9009011.HST"},
      {"00700", false, period::kMin60, "HK0070060.HST"},
  };
  for (const auto& c : cases) {
    // The bars are daily for every type here, since only the file name is under test.
    Record r(bars_from(utc(2024, 3, 5), 86400, 2), c.type);
    r.code(c.code, c.index);
    EXPECT_EQ(vx::save2mt4_impl(&r.ci), 0) << c.name;
    EXPECT_TRUE(std::filesystem::exists(file(c.name))) << c.name;
  }
}

TEST_F(Save2Mt4, ASecondCallReplacesTheFile) {
  Record r(bars_from(utc(2024, 3, 5), 86400, 6));
  ASSERT_EQ(vx::save2mt4_impl(&r.ci), 0);
  // Six bars and the closing record make seven records.
  EXPECT_EQ(std::filesystem::file_size(file("SH6000001440.HST")), 148u + 7 * 44u);
  r.ci.param1_start = 4;
  ASSERT_EQ(vx::save2mt4_impl(&r.ci), 4);
  // Bars 4 and 5 and the closing record. The new file is shorter than the old one, so writing over
  // it in place without cutting the end would show here.
  EXPECT_EQ(std::filesystem::file_size(file("SH6000001440.HST")), 148u + 3 * 44u);
}

TEST_F(Save2Mt4, NoBarsAndNegativeStarts) {
  // No bar at all: the header and a closing record of time 0; a negative
  // start exports from bar 0 and returns 0.
  Record none({});
  EXPECT_EQ(vx::save2mt4_impl(&none.ci), 0);
  EXPECT_EQ(slurp(file("SH6000001440.HST")).size(), 148u + 44u);
  none.ci.param1_start = -100;
  EXPECT_EQ(vx::save2mt4_impl(&none.ci), 0);
  Record r(bars_from(utc(2024, 3, 5), 86400, 3));
  r.ci.param1_start = -1;
  EXPECT_EQ(vx::save2mt4_impl(&r.ci), 0);
  EXPECT_EQ(slurp(file("SH6000001440.HST")).size(), 148u + 4 * 44u);
  EXPECT_EQ(r.result[0], r.bars[0].high);
  // Same length as before, so the vector keeps its buffer and ci.result remains valid.
  r.result.assign(3, kUntouched);
  r.ci.param1_start = 8;
  // A start past the last bar is returned as it came; the file is still written, with a closing
  // record of time 0, and no result slot changes.
  EXPECT_EQ(vx::save2mt4_impl(&r.ci), 8);
  EXPECT_EQ(slurp(file("SH6000001440.HST")).size(), 148u + 44u);
  EXPECT_EQ(r.result, std::vector<float>(3, kUntouched));
}

TEST_F(Save2Mt4, Refusals) {
  const std::string long_path(100, 'a');  // one more than the setting holds
  // The cases also fix the order of the checks. An unset folder is logged even for the tick type,
  // so it is tested before the period; an unsupported period returns -1 without a log line. For a
  // path that is too long the log names the file alone, because the refused folder text is left
  // empty.
  struct {
    const char* what;
    const char* mt4_path;  // null: key missing
    int type;
    const char* code;
    std::vector<std::string> log;
  } cases[] = {
      {"no MT4_PATH", nullptr, period::kDay, "600000", {"MT4 路径未设置"}},
      {"empty MT4_PATH", "", period::kTick, "600000", {"MT4 路径未设置"}},
      {"tick series", "D:\\mt4\\", period::kTick, "600000", {}},
      {"minute series", "D:\\mt4\\", period::kMinuteSeries, "600000", {}},
      {"unknown period", "D:\\mt4\\", 11, "600000", {}},
      {"missing folder", "D:\\nowhere\\", period::kDay, "600000",
       {"Save2Mt4 写文件失败 D:\\nowhere\\SH6000001440.HST"}},
      {"code that leaves the folder", "D:\\mt4\\", period::kDay, "\\..\\x",
       {"Save2Mt4 写文件失败 D:\\mt4\\HK\\..\\x1440.HST"}},
      {"MT4_PATH too long", long_path.c_str(), period::kDay, "600000",
       {"Save2Mt4 写文件失败 SH6000001440.HST"}},
  };
  for (const auto& c : cases) {
    clear_log();
    // Null removes the key and "" leaves it with an empty value; both must lead to the same
    // refusal.
    if (c.mt4_path)
      env.ini["路径"]["MT4_PATH"] = c.mt4_path;
    else
      env.ini["路径"].erase("MT4_PATH");
    Record r(bars_from(utc(2024, 3, 5), 86400, 3), c.type);
    r.code(c.code);
    EXPECT_EQ(vx::save2mt4_impl(&r.ci), -1) << c.what;
    EXPECT_EQ(r.result, std::vector<float>(3, kUntouched)) << c.what;
    EXPECT_EQ(log_entries(), c.log) << c.what;
    EXPECT_TRUE(std::filesystem::is_empty(root / "mt4")) << c.what;
  }
}

// Every fault on the way leaves the previous file exactly as it was, the
// result untouched, and one log line.
TEST_F(Save2Mt4, FaultsLeaveThePreviousFileIntact) {
  // The old file has four bars and the new one would have ten, so a partly written new file cannot
  // pass for the old one.
  Record old(bars_from(utc(2024, 3, 5), 86400, 4));
  ASSERT_EQ(vx::save2mt4_impl(&old.ci), 0);
  const std::string before = slurp(file("SH6000001440.HST"));
  const size_t whole = 148 + 11 * 44;  // the new file: 10 bars and the closing record
  // budget is the number of bytes the fake environment still lets through, with -1 for no limit.
  // The cuts fall at the start, inside and right after the header, 3 bytes into the second record
  // (195), and one byte before the end (631 of 632).
  struct {
    const char* what;
    long long budget;
    bool fail_rename;
  } cases[] = {
      {"nothing written", 0, false},
      {"header cut", 100, false},
      {"after the header", 148, false},
      {"a record cut", 148 + 44 + 3, false},
      {"the last byte missing", static_cast<long long>(whole) - 1, false},
      {"the rename fails", -1, true},
  };
  for (const auto& c : cases) {
    clear_log();
    env.write_budget = c.budget;
    env.fail_rename = c.fail_rename;
    Record r(bars_from(utc(2024, 4, 1), 86400, 10));
    EXPECT_EQ(vx::save2mt4_impl(&r.ci), -1) << c.what;
    // The faults are lifted before the checks, so they cannot affect the next case either.
    env.write_budget = -1;
    env.fail_rename = false;
    EXPECT_EQ(slurp(file("SH6000001440.HST")), before) << c.what;
    EXPECT_EQ(vx::testing::temp_files_in(file("").string()), "") << c.what;
    EXPECT_EQ(r.result, std::vector<float>(10, kUntouched)) << c.what;
    // (A spent write budget swallows the log line too.)
    if (c.fail_rename) {
      EXPECT_EQ(log_entries(),
                std::vector<std::string>{"Save2Mt4 写文件失败 D:\\mt4\\SH6000001440.HST"});
    }
  }
  // No file can be made beside it: the same refusal.
  env.fail_create = true;
  clear_log();
  Record r(bars_from(utc(2024, 4, 1), 86400, 10));
  EXPECT_EQ(vx::save2mt4_impl(&r.ci), -1);
  EXPECT_EQ(slurp(file("SH6000001440.HST")), before);
  EXPECT_EQ(log_entries(),
            std::vector<std::string>{"Save2Mt4 写文件失败 D:\\mt4\\SH6000001440.HST"});
}

// ---------------------------------------------------------- quote database

// A store that records what reaches it.
struct FakeStore : QuoteStore {
  // Lives outside the store because the export owns the store it opens and destroys it before the
  // test can look inside.
  struct Shared {
    int opens = 0;
    bool fail_open = false;
    bool fail_insert = false;
    QuoteStore::Found found = QuoteStore::Found::kNo;
    vx::StoreChoice choice;
    std::vector<QuoteRow> daily, first;
    std::vector<std::pair<std::string, std::string>> queries;
    bool transactions = true;  // the store offers units of work
    bool fail_commit = false;
    std::vector<std::string> units;  // begin, commit and rollback as they came
  };
  // Static because StoreOpener is a plain function pointer and cannot carry a pointer to the
  // test's state.
  static Shared* shared;

  bool insert_daily(const std::vector<QuoteRow>& rows) override {
    // One flag fails both kinds of insert; nothing is recorded for a failed one.
    if (shared->fail_insert) return false;
    shared->daily.insert(shared->daily.end(), rows.begin(), rows.end());
    return true;
  }
  Found day_row_exists(const std::string& code, const std::string& date) override {
    shared->queries.push_back({code, date});
    return shared->found;
  }
  bool insert_first_bar(const QuoteRow& row) override {
    if (shared->fail_insert) return false;
    shared->first.push_back(row);
    return true;
  }
  bool begin() override {
    // Recorded even when the answer is false, so a store without units still shows a lone "begin".
    shared->units.push_back("begin");
    return shared->transactions;
  }
  bool commit() override {
    shared->units.push_back("commit");
    // A failed commit does not take the row out of first, unlike a real store, which undoes the
    // unit.
    return !shared->fail_commit;
  }
  void rollback() override { shared->units.push_back("rollback"); }
  // The expected log lines below repeat this text, so the two have to change together.
  std::string error() const override { return "42S02 no such table"; }

  static std::unique_ptr<QuoteStore> open(const vx::StoreChoice& choice) {
    ++shared->opens;
    shared->choice = choice;
    if (shared->fail_open) return nullptr;
    return std::unique_ptr<QuoteStore>(new FakeStore);
  }
};
FakeStore::Shared* FakeStore::shared = nullptr;

class QuoteDb : public ::testing::Test {
 protected:
  // Points the static at this fixture's own Shared. It has to happen before save() or read(),
  // since open() uses the pointer unchecked.
  void SetUp() override {
    FakeStore::shared = &store;
    env.now = utc(2024, 6, 1, 1);
    clear_log();
  }
  void TearDown() override { FakeStore::shared = nullptr; }
  int save(Record& r) { return vx::saveHQ_impl(&r.ci, FakeStore::open); }
  int read(Record& r) { return vx::READ_STKINFO_impl(&r.ci, FakeStore::open); }

  vx::FakeEnv env;
  FakeStore::Shared store;
};

TEST_F(QuoteDb, SaveHqStoresTheBarsFromTheFirstIndexOldestFirst) {
  Record r(bars_from(utc(2024, 1, 2), 86400, 5));
  r.bars[3].open = 10.5f;
  r.bars[3].volume = 1234567.6f;
  r.bars[3].amount = 98765.4f;
  // A bar stamped 20:00 is dated by its own fields, not by a local date of
  // the stamp read as a moment (04:00 on the 7th in UTC+8).
  r.bars[4].time = static_cast<int32_t>(utc(2024, 1, 6, 20));
  // Starting at 2 stores bars 2, 3 and 4, so daily[1] is bar 3, dated 5 January, with a high of
  // 11.5 + 3 = 14.50.
  r.ci.param1_start = 2;
  // Returns the last bar's index, and only that bar's result slot is set to 1.
  EXPECT_EQ(save(r), 4);
  ASSERT_EQ(store.daily.size(), 3u);
  const QuoteRow& a = store.daily[1];
  EXPECT_EQ(a.open, "10.50");
  EXPECT_EQ(a.high, "14.50");
  EXPECT_EQ(a.low, "12.75");
  EXPECT_EQ(a.close, "13.50");
  EXPECT_EQ(a.volume, "1234568");
  EXPECT_EQ(a.amount, "98765");
  EXPECT_EQ(a.code, "SH600000");
  EXPECT_EQ(a.date_literal, "#2024-01-05#");
  EXPECT_EQ(store.daily[0].date_literal, "#2024-01-04#");
  EXPECT_EQ(store.daily[2].date_literal, "#2024-01-06#");
  // Packs the three numbers into one, so 6 January 2024 reads 20240106. The ODBC store binds these
  // numbers, while the ADO store uses the literal.
  EXPECT_EQ(store.daily[2].year * 10000 + store.daily[2].month * 100 + store.daily[2].day,
            20240106);
  EXPECT_EQ(r.result, (std::vector<float>{kUntouched, kUntouched, kUntouched, kUntouched, 1.0f}));
  EXPECT_EQ(log_entries(), std::vector<std::string>{"开始存储日线数据 SH600000"});
}

TEST_F(QuoteDb, SaveHqStartsAndCounts) {
  // The return value is count - 1 whatever the start: 3 for four bars even when nothing is stored,
  // and -1 for none, the same value a refusal gives.
  struct {
    const char* what;
    int bars, start;
    size_t rows;
    int ret;
  } cases[] = {
      {"start at count: nothing stored", 4, 4, 0, 3},
      {"start past count", 4, 9, 0, 3},
      {"single-number argument: from bar 0", 4, -1, 4, 3},
      {"far negative start", 4, -100, 4, 3},
      {"no bars", 0, 0, 0, -1},
      {"no bars, negative start", 0, -5, 0, -1},
  };
  for (const auto& c : cases) {
    store.daily.clear();
    clear_log();
    Record r(bars_from(utc(2024, 1, 2), 86400, c.bars));
    r.code("000001");
    r.ci.param1_start = c.start;
    EXPECT_EQ(save(r), c.ret) << c.what;
    EXPECT_EQ(store.daily.size(), c.rows) << c.what;
    // back() on an empty vector is undefined, hence the guard for the cases without bars.
    if (c.bars) {
      EXPECT_EQ(r.result.back(), 1.0f) << c.what;
    }
    EXPECT_EQ(log_entries(), std::vector<std::string>{"开始存储日线数据 SZ000001"}) << c.what;
  }
}

TEST_F(QuoteDb, SaveHqRefusals) {
  Record weekly(bars_from(utc(2024, 1, 2), 86400 * 7, 3), period::kWeek);
  EXPECT_EQ(save(weekly), -1);
  // The period is checked before the store is opened, so a weekly call costs no connection and
  // logs nothing.
  EXPECT_EQ(store.opens, 0);
  EXPECT_TRUE(log_entries().empty());

  store.fail_open = true;
  Record r(bars_from(utc(2024, 1, 2), 86400, 3));
  EXPECT_EQ(save(r), -1);
  EXPECT_EQ(log_entries(), std::vector<std::string>{"提示 n: 数据库连接失败"});
  EXPECT_EQ(r.result, std::vector<float>(3, kUntouched));

  clear_log();
  store.fail_open = false;
  store.fail_insert = true;
  // The starting line is logged once the store is open, so a failed insert leaves two lines, while
  // a failed connection leaves its own line alone.
  EXPECT_EQ(save(r), -1);
  EXPECT_EQ(r.result, std::vector<float>(3, kUntouched));
  EXPECT_EQ(log_entries(), (std::vector<std::string>{"开始存储日线数据 SH600000",
                                                     "saveHQ 数据库语句失败 42S02 no such table"}));
}

TEST_F(QuoteDb, ReadStkinfoShapesThatDoNothing) {
  Record r(bars_from(utc(2024, 1, 2), 86400, 3));
  r.ci.param2 = &r.p2;
  // Each case starts again from this working call and changes one field, so the early return can
  // be put down to that field.
  tagCALCINFO base = r.ci;
  struct {
    const char* what;
    void (*change)(tagCALCINFO*, float*);
  } cases[] = {
      {"no argument 1", [](tagCALCINFO* c, float*) { c->param1 = nullptr; }},
      {"no argument 2", [](tagCALCINFO* c, float*) { c->param2 = nullptr; }},
      {"argument 1 a number", [](tagCALCINFO* c, float*) { c->param1_start = -1; }},
      {"three arguments", [](tagCALCINFO* c, float* p3) { c->param3 = p3; }},
  };
  for (const auto& c : cases) {
    r.ci = base;
    c.change(&r.ci, &r.p3);
    EXPECT_EQ(read(r), 0) << c.what;
  }
  // Checked once after the loop: the count would show an open made by any of the cases.
  EXPECT_EQ(store.opens, 0);
  EXPECT_TRUE(log_entries().empty());
  EXPECT_EQ(r.result, std::vector<float>(3, kUntouched));
}

TEST_F(QuoteDb, ReadStkinfoAddsTheFirstBarUnlessTheDayHasIt) {
  Record r(bars_from(utc(2024, 1, 2, 20), 86400, 3));  // stamped 20:00: its own date
  r.ci.param2 = &r.p2;
  // The start index plays no part in which bar is stored: the row expected below is bar 0, dated 2
  // January.
  r.ci.param1_start = 2;
  r.bars[0].volume = 12345678.0f;
  r.bars[0].amount = 1e10f;
  r.bars[0].open = 10.5f;
  // 0.1f is not exactly 0.1, and nine significant digits show it as 0.100000001. 1E+10 appears for
  // the amount because its exponent, 10, is not below the nine digits asked for.
  r.bars[0].close = 0.1f;
  r.code("599999");
  EXPECT_EQ(read(r), 0);
  ASSERT_EQ(store.queries.size(), 1u);
  EXPECT_EQ(store.queries[0], (std::pair<std::string, std::string>{"SZ599999", "2024-01-02"}));
  ASSERT_EQ(store.first.size(), 1u);
  const QuoteRow& a = store.first[0];
  // Every figure keeps the bar's single-precision value.
  EXPECT_EQ(a.volume, "12345678");
  EXPECT_EQ(a.amount, "1E+10");
  EXPECT_EQ(a.open, "10.5");
  EXPECT_EQ(a.close, "0.100000001");
  EXPECT_EQ(a.high, "11.5");
  EXPECT_EQ(a.low, "9.75");
  EXPECT_EQ(a.code, "SZ599999");
  EXPECT_EQ(a.date_text, "2024-01-02");
  EXPECT_EQ(log_entries(), std::vector<std::string>{"么有有记录\n"});
  EXPECT_EQ(r.result, std::vector<float>(3, kUntouched));

  clear_log();
  store.found = QuoteStore::Found::kYes;
  // A row that exists already gives -1, as a failure does; the log line tells them apart. The size
  // of first is still 1 from the call above.
  EXPECT_EQ(read(r), -1);
  EXPECT_EQ(store.first.size(), 1u);
  EXPECT_EQ(log_entries(), std::vector<std::string>{"已经有记录\n"});
}

TEST_F(QuoteDb, ReadStkinfoFailures) {
  Record r(bars_from(utc(2024, 1, 2), 86400, 3));
  r.ci.param2 = &r.p2;
  store.fail_open = true;
  EXPECT_EQ(read(r), -1);
  // Unlike saveHQ, a failed connection is not logged here.
  EXPECT_TRUE(log_entries().empty());

  store.fail_open = false;
  store.found = QuoteStore::Found::kError;
  EXPECT_EQ(read(r), -1);
  EXPECT_EQ(log_entries(),
            std::vector<std::string>{"READ_STKINFO 数据库语句失败 42S02 no such table"});

  clear_log();
  store.found = QuoteStore::Found::kNo;
  store.fail_insert = true;
  EXPECT_EQ(read(r), -1);
  // The look-up's answer is logged before the insert is tried, so a failed insert leaves both
  // lines.
  EXPECT_EQ(log_entries(), (std::vector<std::string>{
                               "么有有记录\n", "READ_STKINFO 数据库语句失败 42S02 no such table"}));

  clear_log();
  Record none({});
  none.ci.param2 = &none.p2;
  // Both arguments are present, so this passes the checks on the call's shape and fails for want
  // of a bar.
  EXPECT_EQ(read(none), -1);
  EXPECT_EQ(log_entries(), std::vector<std::string>{"READ_STKINFO 没有K线"});
  EXPECT_EQ(r.result, std::vector<float>(3, kUntouched));
}

// The look-up and the insert are one unit of work: committed when the row
// went in, rolled back on every other way out; a store without units runs
// them one by one.
TEST_F(QuoteDb, ReadStkinfoLooksUpAndInsertsInOneUnit) {
  Record r(bars_from(utc(2024, 1, 2), 86400, 3));
  r.ci.param2 = &r.p2;
  using V = std::vector<std::string>;
  // After a failed commit no rollback is expected from the export, because commit() undoes the
  // unit itself. The inserted count is 1 there only because the fake has recorded the row by then.
  // Without units the insert stands alone and neither commit nor rollback follows.
  struct {
    const char* what;
    QuoteStore::Found found;
    bool fail_insert, fail_commit, transactions;
    int rc;
    V units;
    size_t inserted;
  } cases[] = {
      {"added", QuoteStore::Found::kNo, false, false, true, 0, V{"begin", "commit"}, 1},
      {"already there", QuoteStore::Found::kYes, false, false, true, -1, V{"begin", "rollback"}, 0},
      {"look-up failed", QuoteStore::Found::kError, false, false, true, -1, V{"begin", "rollback"}, 0},
      {"insert failed", QuoteStore::Found::kNo, true, false, true, -1, V{"begin", "rollback"}, 0},
      {"commit failed", QuoteStore::Found::kNo, false, true, true, -1, V{"begin", "commit"}, 1},
      {"no units", QuoteStore::Found::kNo, false, false, false, 0, V{"begin"}, 1},
  };
  for (const auto& c : cases) {
    // The store is shared by all the cases, so its records are emptied before each one.
    store.units.clear();
    store.first.clear();
    store.found = c.found;
    store.fail_insert = c.fail_insert;
    store.fail_commit = c.fail_commit;
    store.transactions = c.transactions;
    EXPECT_EQ(read(r), c.rc) << c.what;
    EXPECT_EQ(store.units, c.units) << c.what;
    EXPECT_EQ(store.first.size(), c.inserted) << c.what;
  }
}

TEST(QuoteText, Forms) {
  // Seven as the exponent is not below six digits, so the exponent form is used; with nine digits,
  // as on the next line, the same number is written out in full.
  EXPECT_EQ(vx::format_g(12345678.0, 6), "1.23457E+07");
  EXPECT_EQ(vx::format_g(12345678.0f, 9), "12345678");
  EXPECT_EQ(vx::format_g(1e-5f, 9), "9.99999975E-06");
  EXPECT_EQ(vx::format_g(1e100, 9), "1E+100");
  EXPECT_EQ(vx::format_g(0.0, 9), "0");
  EXPECT_EQ(vx::format_fixed(10.5f, 2), "10.50");
  EXPECT_EQ(vx::format_fixed(1234567.6f, 0), "1234568");
  // The longest text a price can need: a sign, 39 digits, the point and two decimals make 43
  // characters, so a short fixed buffer would cut it.
  EXPECT_EQ(vx::format_fixed(-3.4e38f, 2).size(), 43u);
  EXPECT_EQ(vx::exchange_form_code("599999"), "SZ599999");
  EXPECT_EQ(vx::exchange_form_code("600000"), "SH600000");
  // This form gives SZ00700, whereas the file names of Save2Mt4 use HK00700 for the same code; the
  // two forms are not interchangeable.
  EXPECT_EQ(vx::exchange_form_code("00700"), "SZ00700");
}

TEST(QuoteStoreChoice, FromTheSettings) {
  vx::FakeEnv env;
  // No ODBC key has been set yet, so the default applies.
  EXPECT_EQ(vx::read_store_choice().kind, vx::StoreChoice::Kind::kAdo);
  env.ini["数据库"]["ODBC"] = "Driver={SQLite3};Database=/tmp/q.db";
  vx::StoreChoice c = vx::read_store_choice();
  EXPECT_EQ(c.kind, vx::StoreChoice::Kind::kOdbc);
  EXPECT_EQ(c.connection, "Driver={SQLite3};Database=/tmp/q.db");
  env.ini["数据库"]["ODBC"] = std::string(2000, 'x');  // never cut into another string
  // A value that is too long does not fall back to the Jet database either; open_quote_store
  // answers this kind with null.
  EXPECT_EQ(vx::read_store_choice().kind, vx::StoreChoice::Kind::kUnusable);
}

}  // namespace
