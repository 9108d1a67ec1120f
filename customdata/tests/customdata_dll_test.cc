// The custom data store through VORNEX.dll's export table, under Wine.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "frame/testing/files.h"
#include "host/call.h"
#include "host/testing/test_folder.h"
#include "host/plugin.h"

namespace {

using th::Call;
using th::kUntouched;
using ::testing::ElementsAre;

// Paths are relative to the host folder, and th::host_path turns them into the full paths that the
// log lines carry. Argument 2 picks the DATA folder, and code 600000 gets the prefix SH.
const char kSet12[] = "userdata\\SelfData\\DATA12\\SH600000.dat";
const char kSet5[] = "userdata\\SelfData\\DATA5\\SH600000.dat";

// Builds the eight bytes of one stored record: the day as a 32-bit integer, then the float. The
// narrowing cast matters, because an int64_t passed straight to bytes_of would no longer match the
// file layout.
std::string rec(int64_t day, float v) { return th::bytes_of(static_cast<int32_t>(day)) + th::bytes_of(v); }

// Record i is dated i days after first_day, so recs(kD1, {7, 8}) is 7 on 2 January followed by 8
// on 3 January, with no gaps between days.
std::string recs(int64_t first_day, const std::vector<float>& vals) {
  std::string out;
  for (size_t i = 0; i < vals.size(); ++i) out += rec(first_day + static_cast<int64_t>(i) * 86400, vals[i]);
  return out;
}

using Savedata0Fn = int(__stdcall*)(char*, long, char*, float);

class Store : public th::HostTest {
 protected:
  // The data root has to be there before a store: the exports make the set's own folder but not
  // its parents, and fail without them.
  void SetUp() override {
    th::HostTest::SetUp();
    th::make_dirs("userdata\\SelfData");
  }
  th::Plugin dll{th::vornex_path()};
  int call(const char* name, Call& c) { return dll.call(name, c.record()); }
  // The marker text keeps a missing file apart from an empty one, so comparing with expected bytes
  // fails clearly in both cases.
  std::string file(const char* rel) { return th::read_file(rel).value_or("<missing>"); }
  // This export takes plain arguments instead of a call record, so it is looked up by its
  // decorated C++ name. The cast checks nothing: Savedata0Fn must agree with the export in calling
  // convention and parameter types, or the call corrupts the stack.
  int savedata0(const char* folder, long t, const char* code, float v) {
    auto fn = reinterpret_cast<Savedata0Fn>(dll.symbol("?savedata0@@YGHPADJ0M@Z"));
    return fn(const_cast<char*>(folder), t, const_cast<char*>(code), v);
  }
};

// Midnight UTC, so it is already cut to a whole day and can be compared directly with the day
// field of a record.
const int64_t kD1 = th::utc(2024, 1, 2);

// ---- savedata ----

TEST_F(Store, SavedataSameDayReplacesNewDayAppends) {
  // The last bar falls on kD1 + 2 days and its value is the one stored. The call returns that
  // bar's index, 2, and copies the value to that result slot alone.
  Call c(th::daily_bars(kD1, {10, 11, 12}));
  c.series({1, 2, 3}).arg2(12);
  ASSERT_EQ(call("_savedata@4", c), 2);
  EXPECT_EQ(c.result()[2], 3.0f);
  EXPECT_EQ(c.result()[1], kUntouched);
  c.series({1, 2, 4}).arg2(12);
  ASSERT_EQ(call("_savedata@4", c), 2);
  EXPECT_EQ(file(kSet12), rec(kD1 + 2 * 86400, 4));
  // The bars move on by one day, so the last is now kD1 + 3 days. That differs from the day of the
  // last record, and the value 5 is appended instead of replacing the 4.
  Call next(th::daily_bars(kD1 + 86400, {10, 11, 12}));
  next.series({1, 2, 5}).arg2(12);
  ASSERT_EQ(call("_savedata@4", next), 2);
  EXPECT_EQ(file(kSet12), rec(kD1 + 2 * 86400, 4) + rec(kD1 + 3 * 86400, 5));
  EXPECT_TRUE(th::log_entries().empty());
}

TEST_F(Store, SavedataSetsTenAndBelowHoldOneRecord) {
  for (int64_t d : {kD1, kD1 + 86400}) {
    Call c(th::daily_bars(d, {10, 11}));
    // The value stored is the day number of the first bar, 19724 and then 19725, so the final
    // check can tell which of the two stores survived.
    c.number(static_cast<float>(d / 86400)).arg2(5.9f);  // 5.9 selects set 5
    ASSERT_EQ(call("_savedata@4", c), 1);
  }
  EXPECT_EQ(file(kSet5), rec(kD1 + 2 * 86400, static_cast<float>((kD1 + 86400) / 86400)));
}

TEST_F(Store, SavedataSkipValueStoresNothing) {
  Call c(th::daily_bars(kD1, {10, 11}));
  // Argument 3 names a value that is not to be stored. The last series value is 7 and so is
  // argument 3, so the call ends with -1 before it touches the file or the result.
  c.series({1, 7}).arg2(12).arg3(7);
  EXPECT_EQ(call("_savedata@4", c), -1);
  EXPECT_FALSE(th::exists(kSet12));
  EXPECT_THAT(c.result(), ElementsAre(kUntouched, kUntouched));
}

TEST_F(Store, SavedataRefusesAClosePriceOfZero) {
  // The close that counts is the last bar's, here 0; the 10 before it does not help. The log names
  // the full path of the set although no file has been made.
  Call c(th::daily_bars(kD1, {10, 0}));
  c.series({1, 7}).arg2(12);
  EXPECT_EQ(call("_savedata@4", c), -1);
  EXPECT_FALSE(th::exists(kSet12));
  EXPECT_EQ(c.result()[1], kUntouched);
  EXPECT_THAT(th::log_entries(), ElementsAre("savedata 收盘价<=0，文件=   " + th::host_path(kSet12)));
}

TEST_F(Store, SavedataMissingArgumentsLogThreeLines) {
  Call c(th::daily_bars(kD1, {10, 11}));
  // Two things are wrong at once: argument 1 is a single number without argument 2 to go with it.
  // The absent set number is logged as -1.
  c.number(3).no_arg2();
  EXPECT_EQ(call("_savedata@4", c), -1);
  EXPECT_THAT(th::log_entries(), ElementsAre("savedate 参数1 不是序列值 600000", "savedate 参数错误 444 sk= 600000",
                                             "savedate 参数错误 444 sno= -1"));
  // The log is matched as a whole list, so the first call's lines must go. With argument 1 absent
  // the "not a series" line does not appear, and the set number is logged as 12.
  th::clear_log();
  c.series({1, 2}).arg2(12).no_arg1();
  EXPECT_EQ(call("_savedata@4", c), -1);
  EXPECT_THAT(th::log_entries(), ElementsAre("savedate 参数错误 444 sk= 600000", "savedate 参数错误 444 sno= 12"));
}

TEST_F(Store, SavedataOnMinuteSeriesDatesTheStartBarEightHoursBack) {
  // Bar 1 at 01:00 of 3 Jan (Unix time) belongs to 2 Jan; the last bar is 3 Jan 09:00.
  Call c(th::spaced_bars(th::utc(2024, 1, 3, 0, 0), 3600, std::vector<float>(10, 10)));
  // The series starts at bar 1, whose 01:00 less eight hours is 17:00 on 2 January. Dating by the
  // last bar, or without the shift, would give 3 January. The return value is still the last
  // index, 9.
  c.period(1).series(std::vector<float>(10, 2.5f), 1).arg2(12);
  ASSERT_EQ(call("_savedata@4", c), 9);
  EXPECT_EQ(file(kSet12), rec(th::utc(2024, 1, 2), 2.5f));
  // A single number is dated from the first bar.
  Call n(th::spaced_bars(th::utc(2024, 1, 3, 9, 0), 60, std::vector<float>(5, 10)));
  // 09:00 less eight hours is 01:00 of the same day, so this record is dated 3 January and goes
  // after the first one.
  n.period(1).number(6).arg2(12);
  ASSERT_EQ(call("_savedata@4", n), 4);
  EXPECT_EQ(file(kSet12), rec(th::utc(2024, 1, 2), 2.5f) + rec(th::utc(2024, 1, 3), 6));
}

// Bars of these periods are refused with -1, and the result slot that a daily call would fill
// keeps its old content.
TEST_F(Store, SavedataOnWeeksAndMonthsStoresNothing) {
  for (int period : {9, 10, 0, 11}) {
    Call c(th::daily_bars(kD1, {10, 11}));
    c.period(period).series({1, 2}).arg2(12);
    EXPECT_EQ(call("_savedata@4", c), -1) << period;
    EXPECT_EQ(c.result()[1], kUntouched);
  }
  EXPECT_FALSE(th::exists(kSet12));
}

TEST_F(Store, SavedataIntoAnEmptyFileMakesItsFirstRecord) {
  th::write_file(kSet12, "");
  Call c(th::daily_bars(kD1, {10}));
  c.series({8}).arg2(12);
  // With a single bar the last index is 0, so 0 means success here; failure is -1.
  ASSERT_EQ(call("_savedata@4", c), 0);
  EXPECT_EQ(file(kSet12), rec(kD1, 8));
}

TEST_F(Store, SavedataWithoutTheDataRootLogsBothLines) {
  // Removing the whole tree takes away the parent of DATA12. Making the folder fails and logs one
  // line, then the store logs its own, and both name the folder rather than the data file.
  th::remove_path("userdata");
  Call c(th::daily_bars(kD1, {10, 11}));
  c.series({1, 2}).arg2(12);
  EXPECT_EQ(call("_savedata@4", c), -1);
  std::string folder = th::host_path("userdata\\SelfData\\DATA12");
  EXPECT_THAT(th::log_entries(), ElementsAre("make_selfdata_fn 建目录路径错误 " + folder,
                                             "savedate 初始化文件失败： 600000 " + folder));
  EXPECT_EQ(c.result()[1], 2.0f);  // written before the file was tried
}

// ---- savedata0 ----

TEST_F(Store, Savedata0KeepsOneRecordPerDayInTheNamedFolder) {
  // 10:30 is cut to midnight for the record. The call a minute later has the same day and replaces
  // 1.5 with 2.5; the one a day later is appended. Code 00700 gets the prefix HK.
  long t = static_cast<long>(th::utc(2024, 1, 2, 10, 30));
  EXPECT_EQ(savedata0("预警价格_A", t, "00700", 1.5f), 0);
  EXPECT_EQ(savedata0("预警价格_A", t + 60, "00700", 2.5f), 0);
  EXPECT_EQ(savedata0("预警价格_A", t + 86400, "00700", 3.5f), 0);
  EXPECT_EQ(file("userdata\\SelfData\\预警价格_A\\HK00700.dat"), rec(kD1, 2.5f) + rec(kD1 + 86400, 3.5f));
  // The code is taken as a stock: 000001 is Shenzhen's, not the Shanghai index.
  EXPECT_EQ(savedata0("N", t, "000001", 1), 0);
  EXPECT_TRUE(th::exists("userdata\\SelfData\\N\\SZ000001.dat"));
  EXPECT_EQ(savedata0("..\\..", t, "000001", 1), -1);
}

// ---- readdata ----

TEST_F(Store, ReaddataAlignsDailyRecordsByDate) {
  // Records for days 1, 2 and 4 (and one before the bars, one of value 0).
  th::write_file(kSet12, rec(kD1 - 86400, 9) + rec(kD1, 1) + rec(kD1 + 86400, 2) + rec(kD1 + 2 * 86400, 0) +
                             rec(kD1 + 3 * 86400, 4));
  Call c(th::daily_bars(kD1, {10, 11, 12, 13, 14}));
  c.series({0, 0, 0, 0, 0}, 0).arg2(12);
  // The return value is the first slot handled. Slot 2 stays at the cleared 0 because its stored
  // value is zero, and slot 4 because no record has its day.
  ASSERT_EQ(call("_readdata@4", c), 0);
  EXPECT_THAT(c.result(), ElementsAre(1, 2, 0, 4, 0));
  // Only the last two bars with argument 3.
  Call k(th::daily_bars(kD1, {10, 11, 12, 13, 14}));
  k.series({0, 0, 0, 0, 0}, 0).arg2(12).arg3(2);
  // Argument 3 limits the work to the last 2 of 5 bars, so the start becomes 5 - 2 = 3. Slots
  // before it are neither cleared nor filled, though records for their days exist.
  ASSERT_EQ(call("_readdata@4", k), 3);
  EXPECT_THAT(k.result(), ElementsAre(kUntouched, kUntouched, kUntouched, 4, 0));
}

TEST_F(Store, ReaddataSkipsRecordsOlderThanOnePlaced) {
  // The file is out of date order. Once day 3 is on bar 2, the search goes on from bar 3, so the
  // record for kD1 finds no bar and is passed over, while day 4 still lands on bar 3.
  th::write_file(kSet12, rec(kD1 + 2 * 86400, 3) + rec(kD1, 1) + rec(kD1 + 3 * 86400, 4));
  Call c(th::daily_bars(kD1, {10, 11, 12, 13}));
  c.series({0, 0, 0, 0}, 1).arg2(12);
  ASSERT_EQ(call("_readdata@4", c), 1);
  EXPECT_THAT(c.result(), ElementsAre(kUntouched, 0, 3, 4));
}

TEST_F(Store, ReaddataReadsAtMost4000RecordsAndSaysSo) {
  std::vector<float> v(4100);
  // Record i holds i + 1, so a value read back tells its position in the file: 4000 is the last
  // one within the limit. The limit keeps the front of the file, and the newest 100 records are
  // the ones lost.
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<float>(i + 1);
  int64_t first = kD1 - 4090LL * 86400;
  th::write_file(kSet12, recs(first, v));
  // Bars over the records 3998..4004: only those up to 3999 (the 4000th) are read.
  Call c(th::daily_bars(first + 3998LL * 86400, {10, 10, 10, 10, 10}));
  c.series({0, 0, 0, 0, 0}).arg2(12);
  ASSERT_EQ(call("_readdata@4", c), 0);
  EXPECT_THAT(c.result(), ElementsAre(3999, 4000, 0, 0, 0));
  EXPECT_THAT(th::log_entries(), ElementsAre("readdata1 数据太多，超过4000，数据可能有误\r\n"));
}

TEST_F(Store, ReaddataOnIntradayBarsCopiesTheLatestRecords) {
  std::vector<float> v(30);
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<float>(i + 1);
  th::write_file(kSet12, recs(kD1 - 40 * 86400, v));
  Call c(th::spaced_bars(th::utc(2024, 1, 2, 9, 30), 300, std::vector<float>(20, 10)));
  c.period(4).series(std::vector<float>(20, 0)).arg2(12);
  // Dates are ignored on these bars: the records end well before them. Set 12 lays the newest 12
  // of 30 records, value 30 on slot 19 down to 19 on slot 8, and returns the slot before them, 20
  // - 12 - 1 = 7.
  ASSERT_EQ(call("_readdata@4", c), 20 - 13);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(c.result()[19 - i], 30.0f - i);
  EXPECT_EQ(c.result()[7], 0.0f);
  // Set 5 holds one record: onto the last bar.
  th::write_file(kSet5, rec(kD1, 42));
  c.arg2(5);
  ASSERT_EQ(call("_readdata@4", c), 20 - 2);
  EXPECT_EQ(c.result()[19], 42.0f);
  EXPECT_EQ(c.result()[18], 0.0f);
}

TEST_F(Store, ReaddataOnWeeksClearsAndReturnsTheStart) {
  th::write_file(kSet12, rec(kD1, 1));
  Call c(th::daily_bars(kD1, {10, 11, 12}));
  c.period(9).series({0, 0, 0}, 1).arg2(12);
  // Unlike savedata, a weekly period is not an error here: the slots from the start on are
  // cleared, the stored record is not laid, and the start index comes back instead of -1.
  ASSERT_EQ(call("_readdata@4", c), 1);
  EXPECT_THAT(c.result(), ElementsAre(kUntouched, 0, 0));
}

TEST_F(Store, ReaddataRefusals) {
  Call c(th::daily_bars(kD1, {10, 11}));
  c.series({0, 0}).no_arg2();
  // Without a set number the call stops before clearing, so the slots keep their content. A return
  // of -1 alone therefore does not tell whether the result was changed; the next call also returns
  // -1 but clears.
  EXPECT_EQ(call("_readdata@4", c), -1);
  EXPECT_THAT(c.result(), ElementsAre(kUntouched, kUntouched));
  EXPECT_THAT(th::log_entries(), ElementsAre("readdata 参数错误\r\n"));
  c.arg2(12);  // no file: the slots are cleared all the same
  EXPECT_EQ(call("_readdata@4", c), -1);
  EXPECT_THAT(c.result(), ElementsAre(0, 0));
}

// ---- readfile ----

TEST_F(Store, ReadfileLaysTheFloatsBackwards) {
  // Three whole floats and a stray byte, which is dropped. Number 5 selects the file 5.dat.
  th::write_file("5.dat", th::bytes_of(1.5f) + th::bytes_of(2.5f) + th::bytes_of(3.5f) + "\x01");
  Call c(th::daily_bars(kD1, std::vector<float>(10, 10)));
  c.number(5);
  // The last slot takes the count of floats, 3. The first float goes to slot 8 and the rest run
  // downwards to slot 6, which is the index returned.
  ASSERT_EQ(call("_readfile@4", c), 6);
  EXPECT_THAT(c.result(), ElementsAre(kUntouched, kUntouched, kUntouched, kUntouched, kUntouched, kUntouched,
                                      3.5f, 2.5f, 1.5f, 3));
  // Argument 2 holds the number when argument 1 is a series; a file longer
  // than the bars fills slots 0 to count-2.
  Call s(th::daily_bars(kD1, {10, 10, 10}));
  s.series({0, 0, 0}).arg2(5);
  // Of three slots one goes to the count, so 1.5 and 2.5 fit and 3.5 is left out. The count still
  // says 3, the floats in the file and not those laid.
  ASSERT_EQ(call("_readfile@4", s), 0);
  EXPECT_THAT(s.result(), ElementsAre(2.5f, 1.5f, 3));
  Call one(th::daily_bars(kD1, {10}));
  one.number(5);
  // The one slot is used for the count and no float can be laid, so the call returns -1 although
  // it has written to the result.
  EXPECT_EQ(call("_readfile@4", one), -1);
  EXPECT_EQ(one.result()[0], 3.0f);
}

TEST_F(Store, ReadfileRefusals) {
  th::write_file("6.dat", "\x01\x02");
  Call c(th::daily_bars(kD1, {10, 10}));
  for (float n : {7.0f, 6.0f}) {  // missing, and without a whole float
    c.number(n);
    EXPECT_EQ(call("_readfile@4", c), -1);
  }
  // A series in argument 1 carries no file number, and without argument 2 there is none to fall
  // back on.
  c.series({0, 0}).no_arg2();
  EXPECT_EQ(call("_readfile@4", c), -1);
  EXPECT_THAT(c.result(), ElementsAre(kUntouched, kUntouched));
}

// ---- saveS ----

TEST_F(Store, SaveSWritesOneRecordPerBarAndReplacesTheFile) {
  std::vector<float> v(250);
  // Each third value is zero to show that saveS stores zeros as records; bar 21 is checked for
  // this below. Readdata, in contrast, passes over stored zeros.
  for (size_t i = 0; i < v.size(); ++i) v[i] = i % 3 ? static_cast<float>(i) : 0;
  Call c(th::daily_bars(kD1, std::vector<float>(250, 10)));
  c.series(v, 20).arg2(12);
  ASSERT_EQ(call("_saveS@4", c), 20);
  std::string f = file(kSet12);
  // Bars 20 to 249 make 230 records of 8 bytes, 1840 in all.
  ASSERT_EQ(f.size(), 1840u);
  EXPECT_EQ(f.substr(0, 16), rec(kD1 + 20 * 86400, 20) + rec(kD1 + 21 * 86400, 0));
  EXPECT_EQ(c.result()[19], kUntouched);
  EXPECT_EQ(c.result()[249], v[249]);
  // Weekly bars are accepted here. Two records take the place of all 230, so nothing of the longer
  // file remains.
  Call w(th::daily_bars(kD1, {10, 10}));
  w.period(9).series({7, 8}).arg2(12);
  ASSERT_EQ(call("_saveS@4", w), 0);
  EXPECT_EQ(file(kSet12), recs(kD1, {7, 8}));
}

TEST_F(Store, SaveSRefusals) {
  Call c(th::daily_bars(kD1, {10, 10}));
  c.period(7).series({1, 2}).arg2(12);
  EXPECT_EQ(call("_saveS@4", c), -1);
  c.period(8).number(3);
  EXPECT_EQ(call("_saveS@4", c), -1);
  EXPECT_THAT(th::log_entries(), ElementsAre("saveS 不支持非日线数据存盘", "saveS  参数错误 sk= 600000"));
  EXPECT_FALSE(th::exists(kSet12));
  EXPECT_THAT(c.result(), ElementsAre(kUntouched, kUntouched));
}

// ---- FB ----

class Fb : public Store {
 protected:
  const char* state = "userdata\\SelfData\\VORNEX_FB\\SH600000.dat";
  // n tick bars 3 s apart from 09:30 of the day, volume 100 each (daily_bars
  // and spaced_bars fix the volume; it is set here).
  Call ticks(int64_t day, int n, std::vector<float> factor, int start = 0) {
    std::vector<QuoteBar> b = th::spaced_bars(day + 9 * 3600 + 1800, 3, std::vector<float>(n, 10));
    for (auto& q : b) q.volume = 100;
    Call c(b);
    // Each bar adds volume * factor / argument 2 * 100. With volume 100 and argument 2 at 4, a
    // factor of 1 adds 2500, which the totals in the tests below are built from.
    c.period(2).series(factor, start).arg2(4);
    return c;
  }
};

TEST_F(Fb, CarriesItsTotalAndAddsOnlyNewBars) {
  Call c = ticks(kD1, 3, {1, 0, 2}, 0);  // 100*1/4*100 + 0 + 100*2/4*100
  ASSERT_EQ(call("_FB@4", c), 2);
  EXPECT_EQ(c.result()[2], 7500.0f);
  ASSERT_EQ(call("_FB@4", c), 2);  // the same bars again: nothing added
  EXPECT_EQ(c.result()[2], 7500.0f);
  // The saved state says the next bar to add is 3, so the factors of 9 on bars 0 to 2 have no
  // effect. Bars 3 to 5 add 3 * 2500 to the carried 7500, giving 15000.
  Call more = ticks(kD1, 6, {9, 9, 9, 1, 1, 1}, 0);  // the first three are not added again
  ASSERT_EQ(call("_FB@4", more), 5);
  EXPECT_EQ(more.result()[5], 15000.0f);
  std::string s = file(state);
  ASSERT_EQ(s.size(), 12u);
  EXPECT_EQ(s, th::bytes_of(static_cast<int32_t>(kD1)) + th::bytes_of(int32_t{6}) + th::bytes_of(15000.0f));
  // A new day starts afresh from the series start.
  Call next = ticks(kD1 + 86400, 4, {1, 1, 1, 1}, 2);
  ASSERT_EQ(call("_FB@4", next), 3);
  EXPECT_EQ(next.result()[3], 5000.0f);
}

TEST_F(Fb, StateOfTheWrongSizeOrRangeStartsAfresh) {
  // The first state is too short to decode. The second has the right size and day, but its next
  // bar, 9, lies beyond the 2 bars given. Neither is carried on, so the total is 2 * 2500 without
  // the stored 1.0.
  for (std::string bad : {std::string("\x01\x02\x03"),
                          th::bytes_of(static_cast<int32_t>(kD1)) + th::bytes_of(int32_t{9}) + th::bytes_of(1.0f)}) {
    th::write_file(state, bad);
    Call c = ticks(kD1, 2, {1, 1});
    ASSERT_EQ(call("_FB@4", c), 1);
    EXPECT_EQ(c.result()[1], 5000.0f);
  }
}

TEST_F(Fb, Refusals) {
  Call c = ticks(kD1, 2, {1, 1});
  c.period(8);
  EXPECT_EQ(call("_FB@4", c), -1);
  c.period(2).no_arg2();
  EXPECT_EQ(call("_FB@4", c), -1);
  // With no bars there is no last slot to write, so the call must refuse before it indexes
  // anything.
  Call none = ticks(kD1, 0, {});
  EXPECT_EQ(call("_FB@4", none), -1);
  EXPECT_THAT(c.result(), ElementsAre(kUntouched, kUntouched));
  EXPECT_FALSE(th::exists(state));
}

// ---- files held open by another program ----

// A handle without sharing, as another program may hold a data file: every
// writer refuses and the file stays as it was.
TEST_F(Store, FilesHeldOpenWithoutSharingAreLeftAlone) {
  struct Target {
    const char* rel;
    std::string bytes;
  } targets[] = {{kSet12, recs(kD1, {1, 2})}, {kSet5, rec(kD1, 1)},
                 {"userdata\\SelfData\\VORNEX_FB\\SH600000.dat", std::string(12, '\0')},
                 {"userdata\\SelfData\\N\\SH600000.dat", recs(kD1, {1, 2})}};
  for (auto& t : targets) th::write_file(t.rel, t.bytes);
  std::vector<HANDLE> held;
  for (auto& t : targets) {
    // The share mode of 0 makes other attempts to open the file fail until this handle is closed,
    // which covers both writers that change the file in place and those that replace it.
    HANDLE h = CreateFileA(th::host_path(t.rel).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << t.rel;
    held.push_back(h);
  }
  // The last bar is six days after kD1, later than the stored records, so set 12 would have to
  // append and set 5 would have to be made afresh.
  Call c(th::daily_bars(kD1 + 5 * 86400, {10, 11}));
  c.series({1, 3}).arg2(12);
  EXPECT_EQ(call("_savedata@4", c), -1);
  c.arg2(5);
  EXPECT_EQ(call("_savedata@4", c), -1);
  Call s(th::daily_bars(kD1, {10, 11}));
  s.series({1, 3}).arg2(12);
  EXPECT_EQ(call("_saveS@4", s), -1);
  // SaveS leaves the result alone when the file cannot be replaced, whereas savedata fills its
  // slot before it tries the file.
  EXPECT_THAT(s.result(), ElementsAre(kUntouched, kUntouched));
  Call f(th::spaced_bars(kD1 + 9 * 3600, 3, {10, 11}));
  f.period(2).series({1, 1}).arg2(4);
  EXPECT_EQ(call("_FB@4", f), -1);
  EXPECT_EQ(savedata0("N", static_cast<long>(kD1 + 7 * 86400), "600000", 5), -1);
  // The handles must be closed before the files are read back, since they would shut out this
  // program's own reads too.
  for (HANDLE h : held) CloseHandle(h);
  for (auto& t : targets) EXPECT_EQ(file(t.rel), t.bytes) << t.rel;
  std::string p12 = th::host_path(kSet12), p5 = th::host_path(kSet5);
  std::string pfb = th::host_path("userdata\\SelfData\\VORNEX_FB\\SH600000.dat");
  std::string pn = th::host_path("userdata\\SelfData\\N\\SH600000.dat");
  // Lines come in the order of the calls. Writers that add to an existing file, set 12 and the
  // named set, report a failed open; those that write the file anew report a failed
  // initialisation.
  EXPECT_THAT(th::log_entries(),
              ElementsAre("savedate 打开历史文件失败： 600000 " + p12, "savedate 初始化文件失败： 600000 " + p5,
                          "saveS 初始化文件失败： " + p12, "FB 初始化文件失败： " + pfb,
                          "savedate 打开历史文件失败： 600000 " + pn));
  for (auto& t : targets) {
    std::string folder(t.rel);
    // A replacement is first written beside the target, so a refused one must also clear away its
    // temporary file.
    EXPECT_EQ(vx::testing::temp_files_in(folder.substr(0, folder.rfind('\\'))), "") << t.rel;
  }
}

}  // namespace
