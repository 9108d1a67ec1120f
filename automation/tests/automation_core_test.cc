// The alert file: its decoder, almtime's minute slots and ClearAlarm's
// rewrite (on real files through a fake environment, with injected I/O
// faults), and the values of an alert row.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include <commctrl.h>
#endif

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "automation/alarm.h"
#include "automation/alert_file.h"
#include "automation/alert_rows.h"
#include "automation/last_code.h"
#include "automation/list_item.h"
#include "automation/tests/alert_fixture.h"
#include "frame/exchange_time.h"
#include "frame/testing/fake_env.h"
#include "frame/testing/files.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using vxt::AlertRec;

// First bar of the minute series: 09:30 in the host's bar time; an alert
// at raw slot m (UTC) is 480 minutes before the bar time plus m minutes.
constexpr int32_t kFirstBar = 1704187800;  // 2024-01-02 09:30 as bar time
// Slot 0 is 28800 seconds before the first bar, so at_slot(3) is 1704187800 - 477 * 60 =
// 1704159180. The seconds are added last and may be negative, which lets a test sit just on either
// side of a minute's edge.
int32_t at_slot(int m, int seconds = 0) { return kFirstBar + (m - 480) * 60 + seconds; }

// The fixture gives every byte group its own pattern, so a decoder that reads one field at a wrong
// offset fails on a value here. A kind takes 146 bytes (4 lead, 24 name, 118 others) and a record
// 52 (16 security, 4 time, 8 raw, 24 kind).
TEST(AlertDecode, HeaderKindsWordAndRecords) {
  std::string bytes = vxt::alert_file({"突破", "放量"}, {{"SH600000", 100, "放量"},
                                                        {"SZ000001", -5, "x"}});
  // Four bytes are too few for a 52-byte record, so they must turn up in bytes_left and not as a
  // third record.
  bytes += "tail";  // a partial record
  AlertFile f;
  ASSERT_EQ(decode_alert_file(bytes.data(), bytes.size(), &f), AlertStatus::kOk);
  EXPECT_EQ(f.first_word, 0x12345678u);
  EXPECT_EQ(f.kind_count, 2u);
  EXPECT_STREQ(f.kinds[1].name, "放量");
  // The lead bytes are 0xE0 + k + i, so the second kind (k = 1) starts with 0xE1; 0xE0 here would
  // mean the first kind was read twice.
  EXPECT_EQ(f.kinds[1].lead[0], 0xE1);
  EXPECT_EQ(f.word_after, 0xA1B2C3D4u);
  ASSERT_EQ(f.records.size(), 2u);
  EXPECT_EQ(f.records[1].time, -5);
  EXPECT_EQ(f.records[0].raw[7], 8);
  EXPECT_EQ(f.bytes_left, 4u);
  // The index counts from zero, and a name that is not found gives the number of kinds. almtime's
  // results are one higher, so 0 is free there and K + 1 stands for an unknown kind.
  EXPECT_EQ(alert_kind_index(f.kinds, f.records[0]), 1u);
  EXPECT_EQ(alert_kind_index(f.kinds, f.records[1]), 2u);  // no such kind
  EXPECT_TRUE(alert_security_is(f.records[0], "SH600000"));
  EXPECT_TRUE(alert_security_is(f.records[0], "SH6000009"));  // 8 bytes compared
  // The seven-character key ends where the record has its last 0, so a shorter code is not taken
  // as a prefix of a longer one.
  EXPECT_FALSE(alert_security_is(f.records[0], "SH60000"));
}

// Each size sits right at a limit: 7 bytes is one less than the two header words, and 157 bytes is
// one less than the 158 a file with one kind needs (8 + 146 + 4). The huge count must be refused
// by its value, before any size is worked out from it.
TEST(AlertDecode, RefusalsAndLimits) {
  struct Case {
    const char* what;
    std::string bytes;
    AlertStatus want;
  } cases[] = {
      {"empty", "", AlertStatus::kShortHeader},
      {"7 bytes", std::string(7, '\1'), AlertStatus::kShortHeader},
      {"K=0", vxt::alert_head({}, 0), AlertStatus::kBadKindCount},
      {"K=21", vxt::alert_head(std::vector<std::string>(21, "k"), 21), AlertStatus::kBadKindCount},
      {"K=20", vxt::alert_head(std::vector<std::string>(20, "k"), 20), AlertStatus::kOk},
      {"K=2 with one kind", vxt::alert_head({"a"}, 2), AlertStatus::kShortKinds},
      {"word missing", vxt::alert_head({"a"}, 1).substr(0, 8 + 146 + 3), AlertStatus::kShortKinds},
      {"huge K", vxt::alert_head({}, 0xFFFFFFFFu), AlertStatus::kBadKindCount},
  };
  for (const Case& c : cases) {
    AlertFile f;
    EXPECT_EQ(decode_alert_file(c.bytes.data(), c.bytes.size(), &f), c.want) << c.what;
  }
  // One record more than the decoder takes. The file is still good: 4000 records are kept and the
  // last one stays behind as 52 unread bytes.
  std::vector<AlertRec> recs(4001, AlertRec{"SH600000", 1, "a"});
  std::string bytes = vxt::alert_file({"a"}, recs);
  AlertFile f;
  ASSERT_EQ(decode_alert_file(bytes.data(), bytes.size(), &f), AlertStatus::kOk);
  EXPECT_EQ(f.records.size(), 4000u);
  EXPECT_EQ(f.bytes_left, 52u);
}

// Raw slots up to 135 stand as they are, and from 136 on the 90 minutes of the break come off: 136
// gives 46 and 345 gives 255, the last slot. Seconds follow integer division: at_slot(10, 59) is
// 28141 seconds before the first bar, which is -469 whole minutes, and -469 + 480 = 11.
TEST(AlertSlot, ShiftMiddayBreakAndBounds) {
  struct Case {
    int32_t time;
    int want;
  } cases[] = {
      {at_slot(0), 0},         {at_slot(135), 135},     {at_slot(136), 46},
      {at_slot(345), 255},     {at_slot(346), -1},      {at_slot(-1), -1},
      {at_slot(0, -59), 0},    // truncated toward zero
      {at_slot(0, -60), -1},   {at_slot(10, -30), 10},
      {at_slot(10, 59), 11},   // a negative difference truncates upward
      {INT32_MIN, -1},         {INT32_MAX, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(alert_minute_slot(c.time, kFirstBar), c.want) << c.time;
  // 0 - INT32_MIN is 2147483648, one more than an int32_t holds, so the difference has to be taken
  // in a wider type to give a plain -1.
  EXPECT_EQ(alert_minute_slot(0, INT32_MIN), -1);
}

// A host folder on the real file system, D:\host\ seen through FakeEnv.
class AlertFileTest : public ::testing::Test {
 protected:
  // The folder carries the test's name, so tests do not share files, and it is emptied first in
  // case an earlier run stopped before TearDown. The log lies in the working directory, outside
  // that folder, and has to be removed separately or the checks for an empty log would see older
  // lines.
  void SetUp() override {
    root_ = fs::path("fsroot_") += ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(root_);
    fs::create_directories(root_ / "host" / "userdata" / "self");
    env.fs_root = root_.string();
    std::remove("VORNEX.log");
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path file() const { return root_ / "host" / "userdata" / "self" / "ALERT.DAT"; }
  void write(const std::string& bytes) {
    std::ofstream(file(), std::ios::binary) << bytes;
  }
  // A missing file reads as an empty string, so a test that cares about the difference has to ask
  // fs::exists as well.
  std::string read() const { return vx::testing::read_bytes(file().string()).value_or(""); }
  // Looks in the folder of ALERT.DAT itself, where a rewrite that failed halfway would leave its
  // temporary file.
  bool tmp_left() const { return !vx::testing::temp_files_in(file().parent_path().string()).empty(); }
  static std::string log() { return vx::testing::log_file_text(); }

  // A minute series call of n bars for a code.
  tagCALCINFO* call(const char* code, int n, int data_type = period::kMinuteSeries) {
    // The record points into code_, bars_ and result_, so these members have to outlive the
    // export's call, and the next call() replaces what an earlier record pointed to.
    code_ = code;
    // A count of zero or less gives no bars at all, while the record still carries n itself, so
    // the export sees the bad count with no bar behind it.
    bars_.assign(n > 0 ? n : 0, QuoteBar{});
    if (n > 0) bars_[0].time = kFirstBar;
    // Results start as -7777, which no kind number can be, so a slot that was not written shows.
    // There is at least one element even when n is not positive.
    result_.assign(n > 0 ? n : 1, -7777.0f);
    ci_ = tagCALCINFO{};
    ci_.label = &code_[0];
    ci_.count = n;
    ci_.data = bars_.data();
    ci_.result = result_.data();
    ci_.data_type = data_type;
    ci_.param1_start = -1;
    return &ci_;
  }

  FakeEnv env;
  fs::path root_;
  std::string code_;
  std::vector<QuoteBar> bars_;
  std::vector<float> result_;
  tagCALCINFO ci_{};
};

TEST_F(AlertFileTest, AlmtimeMarksTheSecuritysAlertsWithTheirKinds) {
  write(vxt::alert_file({"突破", "放量", "跌停"},
                        {{"SH600000", at_slot(3), "放量"},
                         {"SH600000", at_slot(136), "未知"},  // no such kind: K + 1
                         {"SZ600000", at_slot(4), "突破"},    // another market
                         {"SH600000", at_slot(5, -30), "跌停"},
                         {"SH600000", at_slot(5), "突破"},    // same slot: the later wins
                         {"SH600000", at_slot(200), "突破"},  // slot 110, beyond 100 bars
                         {"SH600000", at_slot(346), "突破"}}));
  // With 100 bars only slots 0 to 99 can be written. Raw slot 200 becomes 110 after the break and
  // 346 has no slot, so both alerts must be dropped without a write past the results.
  ASSERT_EQ(almtime_impl(call("600000", 100)), 0);
  for (int i = 0; i < 100; ++i) {
    // Slot 3 holds 2 for the second kind, and slot 46 comes from raw slot 136 with 3 + 1 = 4 for
    // the unknown name. Slot 5 gets 3 first, from the alert 30 seconds early that truncates into
    // it, and then 1 from the later record.
    float want = i == 3 ? 2 : i == 46 ? 4 : i == 5 ? 1 : -7777;
    EXPECT_EQ(result_[i], want) << "slot " << i;
  }
  EXPECT_EQ(log(), "");
}

TEST_F(AlertFileTest, AlmtimeSecurityKeyIsTheBlockFormOfTheCode) {
  // Code 000001 is in the file under two markets at different slots, so a key built with the wrong
  // prefix would mark slot 1 in place of slot 2.
  write(vxt::alert_file({"a"}, {{"SH000001", at_slot(1), "a"},
                                {"SZ000001", at_slot(2), "a"},
                                {"HK00700", at_slot(3), "a"},
                                {"SH900901", at_slot(4), "a"}}));
  struct Case {
    const char* code;
    int slot;
  } cases[] = {{"000001", 2}, {"00700", 3}, {"900901", 4}};
  for (const Case& c : cases) {
    ASSERT_EQ(almtime_impl(call(c.code, 10)), 0) << c.code;
    // The whole result is compared, so an alert of any of the other three securities would show as
    // a second mark.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(result_[i], i == c.slot ? 1 : -7777) << c.code << i;
  }
  EXPECT_EQ(almtime_impl(call("600001", 10)), -1);  // no alert of its own
  for (float r : result_) EXPECT_EQ(r, -7777);
}

TEST_F(AlertFileTest, AlmtimeRefusals) {
  EXPECT_EQ(almtime_impl(call("600000", 10)), -1);  // no file
  EXPECT_EQ(log().find("almtime 不能打开告警文件") != std::string::npos, true);
  // The line about the missing file has to go, or the empty log expected after the day-period call
  // could not be checked.
  std::remove("VORNEX.log");
  write(vxt::alert_file({"a"}, {{"SH600000", at_slot(1), "a"}}));
  // The alert file is good and holds an alert for this code, so only the period can be the reason
  // for this refusal.
  EXPECT_EQ(almtime_impl(call("600000", 10, period::kDay)), -1);
  EXPECT_EQ(log(), "");
  EXPECT_EQ(almtime_impl(call("600000", 0)), -1);
  EXPECT_NE(log().find("almtime 参数个数为0"), std::string::npos);
  // The bar list is empty here, so the count has to be tested before the first bar's time is read.
  EXPECT_EQ(almtime_impl(call("600000", -3)), -1);  // no first bar to read
  // No kinds, too many kinds, a good file without records, and three bytes that are not even a
  // header: all four give -1 and leave the results as they were.
  for (const std::string& bytes :
       {vxt::alert_head({}, 0), vxt::alert_head(std::vector<std::string>(21, "a"), 21),
        vxt::alert_file({"a"}, {}), std::string("\1\2\3")}) {
    write(bytes);
    EXPECT_EQ(almtime_impl(call("600000", 10)), -1);
    for (float r : result_) EXPECT_EQ(r, -7777);
  }
  // K = 20 is accepted.
  write(vxt::alert_file(std::vector<std::string>(20, "k"), {{"SH600000", at_slot(1), "k"}}));
  EXPECT_EQ(almtime_impl(call("600000", 10)), 0);
}

TEST_F(AlertFileTest, AlmtimeStopsAfter4000Records) {
  std::vector<AlertRec> recs(4000, AlertRec{"SZ000002", at_slot(1), "a"});
  // This is record 4001, past the decoder's limit, so its security counts as having no alert. The
  // call for 000002 then shows that the file itself was readable.
  recs.push_back({"SH600000", at_slot(2), "a"});
  write(vxt::alert_file({"a"}, recs));
  EXPECT_EQ(almtime_impl(call("600000", 10)), -1);
  EXPECT_EQ(almtime_impl(call("000002", 10)), 0);
}

TEST_F(AlertFileTest, ClearAlarmKeepsHeaderKindsAndWordByteForByte) {
  std::string head = vxt::alert_head({"突破", "放量"}, 2);
  write(head + vxt::alert_record({"SH600000", at_slot(1), "突破"}));
  // ClearAlarm is called without a record, so it must not read anything from its argument.
  ASSERT_EQ(ClearAlarm_impl(nullptr), 0);
  // The head is 8 + 2 * 146 + 4 = 304 bytes and includes the patterned bytes whose meaning the
  // code does not know, so a rewrite put together from decoded names alone would differ here.
  EXPECT_EQ(read(), head);
  EXPECT_FALSE(tmp_left());
  std::string log_text = log();
  EXPECT_NE(log_text.find("清除历史告警"), std::string::npos);
  EXPECT_NE(log_text.find("预警类型个数 2"), std::string::npos);
  // Again on an empty history: the same bytes.
  ASSERT_EQ(ClearAlarm_impl(nullptr), 0);
  EXPECT_EQ(read(), head);
  EXPECT_EQ(almtime_impl(call("600000", 10)), -1);  // no history left
}

// A file that is refused must keep every byte, even one that has record-like data after a bad
// count.
TEST_F(AlertFileTest, ClearAlarmRefusesAndLeavesTheFileAlone) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* logged;  // null: no line beyond the first
  } cases[] = {
      {"K=0", vxt::alert_head({}, 0) + std::string(52, 'r'), nullptr},
      {"K=21", vxt::alert_head(std::vector<std::string>(21, "a"), 21), nullptr},
      {"shorter than its kinds", vxt::alert_head({"a", "b"}, 3), "almtime 告警文件不完整"},
      {"word cut", vxt::alert_head({"a"}, 1).substr(0, 157), "almtime 告警文件不完整"},
      {"header cut", std::string("\1\0\0\0\1", 5), nullptr},
  };
  for (const Case& c : cases) {
    std::remove("VORNEX.log");
    write(c.bytes);
    EXPECT_EQ(ClearAlarm_impl(nullptr), -1) << c.what;
    EXPECT_EQ(read(), c.bytes) << c.what;
    EXPECT_FALSE(tmp_left()) << c.what;
    if (c.logged) {
      EXPECT_NE(log().find(c.logged), std::string::npos) << c.what;
    }
    // The line with the number of kinds is expected just where the count was read and accepted.
    // Both incomplete files get it, because their missing bytes are noticed after the count; a bad
    // count or a cut header ends the call before it.
    EXPECT_EQ(log().find("预警类型个数") == std::string::npos, c.bytes.size() < 8 ||
                                                              c.logged == nullptr)
        << c.what;
  }
  fs::remove(file());
  EXPECT_EQ(ClearAlarm_impl(nullptr), -1);
  EXPECT_NE(log().find("almtime 不能打开告警文件"), std::string::npos);
  // read() could not show this: a refused call must not create an empty file in place of the
  // missing one.
  EXPECT_FALSE(fs::exists(file()));
}

TEST_F(AlertFileTest, ClearAlarmIOFaultsLeaveTheFileUnchanged) {
  // 8 + 3 * 146 + 4 = 450 bytes of head and two records of 52 make 554 bytes. A successful clear
  // keeps the first 450.
  const std::string before =
      vxt::alert_head({"突破", "放量", "跌停"}, 3) +
      vxt::alert_record({"SH600000", at_slot(1), "放量"}) +
      vxt::alert_record({"SZ000001", at_slot(2), "突破"});
  const std::string cleared = before.substr(0, alert::head_size(3));
  const std::string path = "D:\\host\\userdata\\self\\ALERT.DAT";

  // Held open by another program without sharing.
  write(before);
  env.locked.insert(path);
  EXPECT_EQ(ClearAlarm_impl(nullptr), -1);
  EXPECT_NE(log().find("almtime 不能打开告警文件"), std::string::npos);
  EXPECT_EQ(read(), before);
  env.locked.clear();

  // The rename that would put the new file in place fails.
  std::remove("VORNEX.log");
  // Here the new content has been written in full and the last step fails, so the old file must
  // still be in place and the temporary one removed.
  env.fail_rename = true;
  EXPECT_EQ(ClearAlarm_impl(nullptr), -1);
  EXPECT_NE(log().find("almtime 不能重写告警文件"), std::string::npos);
  EXPECT_EQ(read(), before);
  EXPECT_FALSE(tmp_left());
  env.fail_rename = false;

  // A write that fails after any number of bytes (the log's own entries
  // take their share of the budget first).
  int failed_in_content = 0;
  // Each round allows one byte more than the round before, so the failure moves through the log
  // lines and then through the new content until a call succeeds. The file is written afresh each
  // time, and the outcome must be either all old bytes or the cleared file, with no mixture.
  for (long long budget = 0;; ++budget) {
    write(before);
    std::remove("VORNEX.log");
    env.write_budget = budget;
    int r = ClearAlarm_impl(nullptr);
    env.write_budget = -1;
    EXPECT_FALSE(tmp_left()) << budget;
    if (r == 0) {
      EXPECT_EQ(read(), cleared) << budget;
      break;
    }
    EXPECT_EQ(read(), before) << budget;
    // The line with the number of kinds is logged before the content is written, so finding it
    // means the budget ran out later than that line.
    if (fs::file_size("VORNEX.log") > 0 && log().find("预警类型个数 3") != std::string::npos)
      ++failed_in_content;
    // Ends the loop if no budget is ever enough, which would otherwise run forever.
    ASSERT_LT(budget, 2000);
  }
  // Without this the loop could pass with every failure inside the log lines and none in the file
  // that matters.
  EXPECT_GT(failed_in_content, 100);  // failures inside the 450-byte content
}

TEST(AlertRow, ParseAlertTimeTakesTheFieldsIntoTheExchangesYear) {
  FakeEnv env;
  struct Case {
    int64_t now;  // true moment of the call
    const char* text;
    int64_t want;  // bar time
  } cases[] = {
      {1772323200, "03-15 10:30", bar_time_from_fields(2026, 3, 15, 10, 30)},  // 2026-03-01 00:00 UTC
      {1772323200, "03-15 10:3012", bar_time_from_fields(2026, 3, 15, 10, 30, 12)},
      {1772323200, "12-31 23:59:5", bar_time_from_fields(2026, 12, 31, 23, 59)},  // ':' is no digit
      {1772323200, "03-16 07:45", bar_time_from_fields(2026, 3, 16, 7, 45)},  // before 08:00
      {1772323200, "1x-0", bar_time_from_fields(2025, 12, 31)},  // day 0: the last of December
      {1772323200, "", bar_time_from_fields(2025, 11, 30)},  // month 0 and day 0 carry back
      // 2025-12-31 17:00 UTC is already 2026 in Beijing.
      {1767200400, "01-02 09:30", bar_time_from_fields(2026, 1, 2, 9, 30)},
  };
  // The year comes from the exchange's date at the time of the call. 1767200400 is 17:00 UTC on 31
  // December 2025 but 01:00 on 1 January in Beijing, so 01-02 belongs to 2026 under every offset.
  for (int offset : {8 * 3600, 0, -5 * 3600}) {  // the machine's zone plays no part
    env.utc_offset = offset;
    for (const Case& c : cases) {
      env.now = c.now;
      EXPECT_EQ(ParseAlertTime(c.text), c.want) << c.text << " offset " << offset;
    }
  }
}

TEST(AlertRow, ValuesOfARow) {
  FakeEnv env;
  env.now = 1772323200;
  const char* cells[4] = {"600000浦发银行", "一二三四五六七八九十abc", "03-15 10:30", " -12.5元"};
  AlertRowValues v;
  // The first cell gives its leading digits, and the last its leading number: the blank before
  // -12.5 is passed over and the text after it ignored.
  alert_row_values(cells, &v);
  EXPECT_STREQ(v.code, "600000");
  // The limit is 19 bytes and these characters take two each, so nine fit and the tenth would be
  // cut in half.
  EXPECT_STREQ(v.kind, "一二三四五六七八九");  // 18 bytes: a character is not split
  EXPECT_EQ(v.time, bar_time_from_fields(2026, 3, 15, 10, 30));
  // The time of day as hhmmss: 10 * 10000 + 30 * 100 + 0 = 103000.
  EXPECT_EQ(v.time_value, 103000.0f);
  EXPECT_EQ(v.cell3_value, -12.5f);
  const char* ascii[4] = {"0070", "abcdefghijklmnopqrstuvwxy", "03-15 10:3045", "abc"};
  // The same v is filled again, so values left from the first row would show, above all the -12.5
  // that has to become 0 for a cell without a number.
  alert_row_values(ascii, &v);
  EXPECT_STREQ(v.code, "0070");
  EXPECT_STREQ(v.kind, "abcdefghijklmnopqrs");  // 25 bytes become 19
  EXPECT_EQ(v.time_value, 103045.0f);
  EXPECT_EQ(v.cell3_value, 0.0f);
  struct Case {
    const char* text;
    double want;
  } nums[] = {{"3.25", 3.25}, {"+7", 7}, {"-", 0}, {".5", 0.5}, {"12abc", 12}, {"1e3", 1}};
  // The number ends at the first character that cannot belong to it. An exponent is not read, so
  // 1e3 is 1, and a sign alone is 0.
  for (const Case& c : nums) EXPECT_DOUBLE_EQ(leading_decimal(c.text), c.want) << c.text;
}

TEST(AlertRowCursor, RowsAddedSinceTheLastPassOnePassAtATime) {
  AlertRowCursor rows;
  ASSERT_TRUE(rows.begin());
  EXPECT_FALSE(rows.begin());  // a pass is running
  EXPECT_EQ(rows.first_new(3), 0);
  // end() takes the number of rows done, not the list's size. With 2 of 3 rows done, the next pass
  // starts again at row 2.
  rows.end(2);  // the third row did not answer
  struct Step {
    int n, first, next;  // list size, first row to read, rows taken after
  } steps[] = {
      {3, 2, 3}, {3, 3, 3}, {5, 3, 5},
      {2, 0, 2},  // a shorter list is a new list: read from its first row
      {0, 0, 0}, {1, 0, 1},
  };
  // Each step relies on the count the step before it left behind, so the order matters. When first
  // equals n, as in the second step, there is nothing to read.
  for (const Step& s : steps) {
    ASSERT_TRUE(rows.begin()) << s.n;
    EXPECT_EQ(rows.first_new(s.n), s.first) << s.n;
    rows.end(s.next);
  }
  ASSERT_TRUE(rows.begin());
  // abandon() lets the next pass begin but leaves the count alone. It is still 1 from the last
  // step, so a list of 4 is read from row 1.
  rows.abandon();  // a list that did not answer: nothing taken
  ASSERT_TRUE(rows.begin());
  EXPECT_EQ(rows.first_new(4), 1);
  rows.end(4);
}

TEST(AlertRowCursor, ThreadsTakeEveryRowOnceFromAGrowingList) {
  constexpr int kRows = 4000;
  AlertRowCursor rows;
  std::atomic<int> size{0};
  // Plain ints are enough, because begin() lets one pass in at a time and no other thread writes
  // here meanwhile.
  std::vector<int> taken(kRows, 0);
  auto pass = [&] {
    if (!rows.begin()) return;
    // The size has to be read after begin(). A size read earlier could be smaller than what
    // another pass has since taken, would look like a shorter list, and rows would be read a
    // second time from row 0.
    int n = size.load();
    for (int i = rows.first_new(n); i < n; ++i) ++taken[i];
    rows.end(n);
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (int k = 0; k < kRows / 8; ++k) {
        ++size;
        pass();
      }
    });
  for (std::thread& t : threads) t.join();
  // A thread whose begin() was refused leaves its row to a later pass, and at the end there may be
  // none. This pass, with all threads joined, picks up what is left.
  pass();
  for (int i = 0; i < kRows; ++i) ASSERT_EQ(taken[i], 1) << i;
}

TEST(LastCode, ActsOncePerChangeOfCodeAcrossThreads) {
  LastCode last;
  EXPECT_TRUE(last.take("600000"));
  EXPECT_FALSE(last.take("600000"));
  EXPECT_TRUE(last.take("00700"));
  std::string long_code(60, '1');  // longer than the record: never the same
  // The record keeps 51 of the 60 characters. The full code is longer than the record holds, so it
  // counts as a change each time, while its first 51 characters equal the record and do not.
  EXPECT_TRUE(last.take(long_code.c_str()));
  EXPECT_TRUE(last.take(long_code.c_str()));
  EXPECT_FALSE(last.take(long_code.substr(0, 51).c_str()));  // its cut form was kept
  for (int round = 0; round < 200; ++round) {
    std::string code = std::to_string(600000 + round);
    std::atomic<int> acted{0};
    std::vector<std::thread> threads;
    // take() gives true as 1, so acted counts the threads that were told to act. Each round brings
    // a new code, and exactly one of the four may win.
    for (int t = 0; t < 4; ++t) threads.emplace_back([&] { acted += last.take(code.c_str()); });
    for (std::thread& t : threads) t.join();
    ASSERT_EQ(acted.load(), 1) << code;
  }
}

// LVITEMA as Windows lays it out for 32-bit and for 64-bit processes.
TEST(ListItem, LayoutsOfBothWidths) {
  struct Case {
    size_t pointer_bytes;
    ListItemLayout want;
  } cases[] = {
      {4, {4, 0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44, 48, 52, 56, 60}},
      {8, {8, 0, 4, 8, 12, 16, 24, 32, 36, 40, 48, 52, 56, 64, 72, 80, 88}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pointer_bytes);
    ListItemLayout l = list_item_layout(c.pointer_bytes);
    const ListItemLayout& w = c.want;
    EXPECT_EQ(l.pointer_bytes, w.pointer_bytes);
    size_t got[] = {l.mask, l.item, l.sub_item, l.state, l.state_mask, l.text, l.text_max, l.image,
                    l.param, l.indent, l.group_id, l.columns, l.column_list, l.column_formats,
                    l.group, l.size};
    size_t want[] = {w.mask, w.item, w.sub_item, w.state, w.state_mask, w.text, w.text_max, w.image,
                     w.param, w.indent, w.group_id, w.columns, w.column_list, w.column_formats,
                     w.group, w.size};
    for (size_t i = 0; i < sizeof got / sizeof got[0]; ++i) EXPECT_EQ(got[i], want[i]) << "field " << i;
    EXPECT_LE(l.size, kListItemMaxBytes);
  }
  EXPECT_EQ(list_item_layout(2).size, 0u);
  EXPECT_EQ(list_item_layout(16).size, 0u);
}

#ifdef _WIN32
// The layout of this build's own width is the compiler's LVITEMA.
TEST(ListItem, LayoutOfThisBuildIsTheHeadersRecord) {
  ListItemLayout l = list_item_layout(sizeof(void*));
  EXPECT_EQ(l.mask, offsetof(LVITEMA, mask));
  EXPECT_EQ(l.item, offsetof(LVITEMA, iItem));
  EXPECT_EQ(l.sub_item, offsetof(LVITEMA, iSubItem));
  EXPECT_EQ(l.state, offsetof(LVITEMA, state));
  EXPECT_EQ(l.state_mask, offsetof(LVITEMA, stateMask));
  EXPECT_EQ(l.text, offsetof(LVITEMA, pszText));
  EXPECT_EQ(l.text_max, offsetof(LVITEMA, cchTextMax));
  EXPECT_EQ(l.image, offsetof(LVITEMA, iImage));
  EXPECT_EQ(l.param, offsetof(LVITEMA, lParam));
  EXPECT_EQ(l.indent, offsetof(LVITEMA, iIndent));
  EXPECT_EQ(l.group_id, offsetof(LVITEMA, iGroupId));
  EXPECT_EQ(l.columns, offsetof(LVITEMA, cColumns));
  EXPECT_EQ(l.column_list, offsetof(LVITEMA, puColumns));
  EXPECT_EQ(l.column_formats, offsetof(LVITEMA, piColFmt));
  EXPECT_EQ(l.group, offsetof(LVITEMA, iGroup));
  EXPECT_EQ(l.size, sizeof(LVITEMA));

  unsigned char bytes[kListItemMaxBytes];
  char text[16];
  ASSERT_EQ(lay_text_request(l, 3, reinterpret_cast<uintptr_t>(text), 16, bytes), sizeof(LVITEMA));
  LVITEMA item;
  std::memcpy(&item, bytes, sizeof item);
  EXPECT_EQ(item.iSubItem, 3);
  EXPECT_EQ(item.pszText, text);
  EXPECT_EQ(item.cchTextMax, 16);
  EXPECT_EQ(item.mask, 0u);
  EXPECT_EQ(item.lParam, 0);
}
#endif

TEST(ListItem, TextRequestBytes) {
  unsigned char b[kListItemMaxBytes + 1];
  auto le = [&](size_t at, size_t n) {
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i) v |= uint64_t{b[at + i]} << (8 * i);
    return v;
  };
  for (size_t width : {size_t{4}, size_t{8}}) {
    SCOPED_TRACE(width);
    ListItemLayout l = list_item_layout(width);
    uint64_t address = width == 8 ? 0x00007FF6A1B2C3D0u : 0x7FFE1230u;
    std::memset(b, 0xCC, sizeof b);
    ASSERT_EQ(lay_text_request(l, 2, address, 512, b), l.size);
    EXPECT_EQ(le(l.sub_item, 4), 2u);
    EXPECT_EQ(le(l.text, width), address);
    EXPECT_EQ(le(l.text_max, 4), 512u);
    size_t nonzero = 0;
    for (size_t i = 0; i < l.size; ++i) nonzero += b[i] != 0;
    // One byte each of the column and the capacity, the address's own bytes.
    EXPECT_EQ(nonzero, width == 8 ? 2u + 6u : 2u + 4u);
    EXPECT_EQ(b[l.size], 0xCC) << "nothing written past the record";
  }
  // A 32-bit list cannot be given an address above 4 GiB; no layout, no record.
  std::memset(b, 0xCC, sizeof b);
  EXPECT_EQ(lay_text_request(list_item_layout(4), 0, 0x100000000u, 512, b), 0u);
  EXPECT_EQ(lay_text_request(list_item_layout(5), 0, 0x1000u, 512, b), 0u);
  EXPECT_EQ(b[0], 0xCC);
}

TEST(ListItem, WidthOfTheListsProcess) {
  struct Case {
    bool this_64, this_wow64, list_wow64;
    size_t want;
  } cases[] = {
      {false, false, false, 4},  // 32-bit Windows: the shipped DLL in the host
      {false, true, true, 4},    // the shipped DLL in the host on 64-bit Windows
      {false, true, false, 8},   // a 32-bit caller reading a 64-bit process
      {true, false, false, 8},   // a 64-bit build reading a 64-bit list
      {true, false, true, 4},    // a 64-bit caller reading a 32-bit host
  };
  for (const Case& c : cases)
    EXPECT_EQ(list_process_pointer_bytes(c.this_64, c.this_wow64, c.list_wow64), c.want)
        << c.this_64 << c.this_wow64 << c.list_wow64;
}

}  // namespace
}  // namespace vx
