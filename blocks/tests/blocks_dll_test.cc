// save2blk, del2blk and bknumb through VORNEX.dll's export table: the byte
// layout of the files they write, the counts they report, their refusals
// and log lines, and a block file held open without sharing by another
// handle.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/call.h"
#include "host/testing/test_folder.h"
#include "host/plugin.h"

namespace {

using th::Call;
using th::kUntouched;

// The length is passed because the second byte is zero and would otherwise end the string after
// one byte.
const std::string kMagic("\xA5\x00\x51\xFF", 4);
// bknumb is looked up by its decorated C++ name, unlike the other two exports, which carry the
// plain stdcall form _name@4.
const char kBknumb[] = "?bknumb@@YGHPAUtagCALCINFO@@@Z";

// The expected 12 bytes of one entry: 8 of code, 4 of reserved field, zero-filled. Codes must come
// already cut to 8 bytes, since a longer one would run into the reserved field here.
std::string entry(const std::string& code) {
  std::string e(12, '\0');
  e.replace(0, code.size(), code);
  return e;
}

std::string image(const std::vector<std::string>& codes) {
  std::string s = kMagic;
  for (const auto& c : codes) s += entry(c);
  return s;
}

std::string blk(int n) { return "userdata\\block\\自选股" + std::to_string(n) + ".BLK"; }

// Runs each export on a call record and checks three things: the return value, the result slots
// and the block file. Slots still equal to kUntouched prove that the export wrote only where it
// should.
class Blocks : public th::HostTest {
 protected:
  th::Plugin dll{th::vornex_path()};

  // The block folder has to be made here because save2blk does not create it; without it every add
  // would end as in MissingBlockFolder.
  void SetUp() override {
    th::HostTest::SetUp();
    th::make_dirs("userdata\\block");
  }

  // save2blk / del2blk with a condition, a block number and, optionally, the
  // front flag, on three day bars of the code.
  Call block_call(const std::string& code, float cond, float block, const float* front = nullptr) {
    // Three bars give three result slots, so the export reports in slot 2 and returns 2, the index
    // of the last bar.
    Call c(th::daily_bars(th::utc(2024, 1, 2), {10, 11, 12}));
    c.code(code).number(cond).arg2(block);
    if (front) c.arg3(*front);
    return c;
  }
  // Adds with the condition fixed at 1 and hands back the last slot, which holds the block's entry
  // count, or 0 when the add was refused.
  int add(const std::string& code, float block = 1, const float* front = nullptr,
          float* last = nullptr) {
    Call c = block_call(code, 1, block, front);
    int r = dll.call("_save2blk@4", c.record());
    if (last) *last = c.result()[2];
    EXPECT_EQ(c.result()[0], kUntouched);
    return r;
  }
  // The condition has to be 1 here: below 1 del2blk writes 0 into the last slot, and the
  // kUntouched check would fail.
  int del(const std::string& code, float block = 1) {
    Call c = block_call(code, 1, block);
    int r = dll.call("_del2blk@4", c.record());
    EXPECT_EQ(c.result()[2], kUntouched);  // a removal reports by its return value only
    return r;
  }
  // The block number goes in as argument 1, not 2 as for the other exports. With two bars the
  // count lands in slot 1, and the return value is that index.
  float count(float block) {
    Call c(th::daily_bars(th::utc(2024, 1, 2), {10, 11}));
    c.number(block);
    EXPECT_EQ(dll.call(kBknumb, c.record()), 1);
    EXPECT_EQ(c.result()[0], kUntouched);
    return c.result()[1];
  }
  static std::string full(const std::string& rel) { return th::host_path(rel); }
};

// Sixteen bytes are the 4-byte header and one 12-byte entry.
TEST_F(Blocks, FirstAddCreatesSixteenBytes) {
  float last = 0;
  EXPECT_EQ(add("600000", 1, nullptr, &last), 2);
  EXPECT_EQ(last, 1);
  EXPECT_EQ(th::read_file(blk(1)), kMagic + "SH600000" + std::string(4, '\0'));
  EXPECT_EQ(add("00700", 2, nullptr, &last), 2);  // Hong Kong: 7 characters and a zero
  // Five zeros: one fills up the 8-byte code field, four are the reserved field.
  EXPECT_EQ(th::read_file(blk(2)), kMagic + "HK00700" + std::string(5, '\0'));
  EXPECT_TRUE(th::log_entries().empty());
}

TEST_F(Blocks, FrontAndEndInsertsAndDuplicates) {
  const float one = 1, zero = 0, minus = -1;
  float last = 0;
  add("600000");
  add("000001", 1, &zero, &last);  // 0: at the end
  EXPECT_EQ(last, 2);
  add("600036", 1, &one, &last);  // above 0: at the front
  EXPECT_EQ(last, 3);
  add("000002", 1, &minus, &last);
  EXPECT_EQ(last, 4);
  add("600519", 1, nullptr, &last);
  EXPECT_EQ(last, 5);
  // 600000 goes in first, 000001 behind it, 600036 before both; 000002 with flag -1 and 600519
  // without a flag follow at the end.
  const std::string want = image({"SH600036", "SH600000", "SZ000001", "SZ000002", "SH600519"});
  EXPECT_EQ(th::read_file(blk(1)), want);
  // Already listed: nothing written, the count reported.
  EXPECT_EQ(add("000001", 1, &one, &last), 2);
  EXPECT_EQ(last, 5);
  // The front flag was set, yet SZ000001 stays third: a listed code is not moved.
  EXPECT_EQ(th::read_file(blk(1)), want);
  EXPECT_EQ(count(1), 5);
}

TEST_F(Blocks, ConditionBelowOneTouchesNoFile) {
  // 0.99 shows that the condition is not rounded up to 1, and NaN, which fails every ordered
  // comparison, has to count as not met.
  for (float cond : {0.99f, 0.0f, -5.0f, std::nanf("")}) {
    for (const char* name : {"_save2blk@4", "_del2blk@4"}) {
      Call c = block_call("600000", cond, 1);
      EXPECT_EQ(dll.call(name, c.record()), 2) << name << cond;
      EXPECT_EQ(c.result()[2], 0.0f);
      EXPECT_EQ(c.result()[1], kUntouched);
    }
  }
  EXPECT_FALSE(th::exists(blk(1)));
  // The current value of a series is its last element.
  Call s(th::daily_bars(th::utc(2024, 1, 2), {10, 11, 12}));
  s.code("600000").series({1, 1, 0.5f}).arg2(1);
  EXPECT_EQ(dll.call("_save2blk@4", s.record()), 2);
  EXPECT_EQ(s.result()[2], 0.0f);
  // Only argument 1 changes; the record keeps its code and block number from the call before.
  s.series({0, 0, 1});
  EXPECT_EQ(dll.call("_save2blk@4", s.record()), 2);
  EXPECT_EQ(s.result()[2], 1.0f);
  EXPECT_TRUE(th::log_entries().empty());
}

TEST_F(Blocks, MissingArgumentsAreRefused) {
  for (const char* name : {"_save2blk@4", "_del2blk@4"}) {
    // Cleared for each export, so that the two expected lines come from this export's own two
    // calls.
    th::clear_log();
    Call a = block_call("600000", 1, 1);
    a.no_arg1();
    EXPECT_EQ(dll.call(name, a.record()), -1);
    Call b = block_call("600000", 1, 1);
    b.no_arg2();
    EXPECT_EQ(dll.call(name, b.record()), -1);
    EXPECT_EQ(a.result()[2], kUntouched);
    // The expected text is the same for both exports, and the leading line break is part of each
    // entry.
    EXPECT_EQ(th::log_entries(), (std::vector<std::string>{"\r\nsave2blk 参数错误",
                                                           "\r\nsave2blk 参数错误"}));
  }
  EXPECT_FALSE(th::exists(blk(1)));
}

TEST_F(Blocks, RemovalKeepsOrderDownToTheHeader) {
  th::write_file(blk(3), image({"SH600000", "SZ000001", "SH600036", "SZ000001"}));
  EXPECT_EQ(del("000001", 3), 0);  // only the first of two
  EXPECT_EQ(th::read_file(blk(3)), image({"SH600000", "SH600036", "SZ000001"}));
  EXPECT_EQ(del("600036", 3), 0);
  EXPECT_EQ(th::read_file(blk(3)), image({"SH600000", "SZ000001"}));
  EXPECT_EQ(del("600519", 3), -1);  // not listed: no line, no write
  EXPECT_EQ(th::read_file(blk(3)), image({"SH600000", "SZ000001"}));
  EXPECT_EQ(del("600000", 3), 0);
  EXPECT_EQ(del("000001", 3), 0);
  // Removing the last entry leaves a file of 4 header bytes; the file itself is not deleted.
  EXPECT_EQ(th::read_file(blk(3)), kMagic);
  EXPECT_EQ(count(3), 0);
  EXPECT_EQ(del("000001", 3), -1);
  // A code missing from an existing block returns -1 silently, while a missing file, tried next,
  // returns -1 with a log line.
  EXPECT_TRUE(th::log_entries().empty());

  EXPECT_EQ(del("600000", 4), -1);  // no such file
  EXPECT_EQ(th::log_entries(),
            std::vector<std::string>{full(blk(4)) + " SH600000  -NG 打开板块失败"});
}

TEST_F(Blocks, CountsAndTheirFiles) {
  std::vector<std::string> seven;
  for (int i = 0; i < 7; ++i) seven.push_back("SZ00000" + std::to_string(i));
  // The file is 4 + 7 * 12 + 3 = 91 bytes, so 7 whole entries and 3 stray bytes.
  th::write_file(blk(5), image(seven) + "SH6");  // a cut-off entry is not counted
  EXPECT_EQ(count(5), 7);
  EXPECT_EQ(count(5.9f), 7);  // truncated toward zero
  EXPECT_TRUE(th::log_entries().empty());
  // A missing file counts as 0 like an empty block, but it also logs a line.
  EXPECT_EQ(count(6), 0);
  EXPECT_EQ(th::log_entries(),
            std::vector<std::string>{"Sknumber_in_block 打开文件 " + full(blk(6)) + " 失败"});

  // Without argument 1: block 0.
  th::write_file(blk(0), image({"SH600000"}));
  Call c(th::daily_bars(th::utc(2024, 1, 2), {10}));
  c.no_arg1();
  // With a single bar the last slot is slot 0, so the return value 0 is an index, not a failure.
  EXPECT_EQ(dll.call(kBknumb, c.record()), 0);
  EXPECT_EQ(c.result()[0], 1);

  // Negative numbers name their own blocks: -2.9 is block -2.
  add("600000", -2.9f);
  EXPECT_TRUE(th::exists("userdata\\block\\自选股-2.BLK"));
  EXPECT_EQ(count(-2), 1);
}

TEST_F(Blocks, SettingsMoveAndRenameBlocksForEveryExport) {
  th::make_dirs("elsewhere\\userdata\\block");
  // BLOCK_PATH names the folder above userdata\block, and the key 3 is the block number whose file
  // name is replaced. All three exports must follow both settings, or they would work on different
  // files.
  th::write_ini("[路径]\r\nBLOCK_PATH=" + th::host_path("elsewhere\\") +
                "\r\n[板块名]\r\n3=Favourites\r\n");
  add("600000", 3);
  add("600036", 3);
  const std::string rel = "elsewhere\\userdata\\block\\Favourites.BLK";
  EXPECT_EQ(th::read_file(rel), image({"SH600000", "SH600036"}));
  EXPECT_EQ(count(3), 2);
  EXPECT_EQ(del("600000", 3), 0);
  EXPECT_EQ(th::read_file(rel), image({"SH600036"}));
  // Nothing may appear under the default folder and name.
  EXPECT_FALSE(th::exists(blk(3)));
}

TEST_F(Blocks, BlocksPastTwoAndAHalfThousandEntriesKeepEveryEntry) {
  std::vector<std::string> codes;
  // The codes run from SH600000 to SH602599, so 602555 sits at index 2555 and 602599 is the last
  // entry.
  for (int i = 0; i < 2600; ++i) codes.push_back("SH" + std::to_string(600000 + i));
  th::write_file(blk(1), image(codes));
  EXPECT_EQ(count(1), 2600);
  const float one = 1;
  float last = 0;
  add("000001", 1, &one, &last);
  EXPECT_EQ(last, 2601);
  add("602555", 1, nullptr, &last);  // listed behind the first 2500
  EXPECT_EQ(last, 2601);
  EXPECT_EQ(del("602599"), 0);
  // Mirrors the calls in the expected list: one code in front, the last one gone, the duplicate
  // add without effect.
  codes.insert(codes.begin(), "SZ000001");
  codes.pop_back();
  EXPECT_EQ(th::read_file(blk(1)), image(codes));
}

TEST_F(Blocks, MissingBlockFolder) {
  th::remove_path("userdata\\block");
  float last = -1;
  // A refused add still returns 2; the failure shows only in the last slot, 0, and in the log.
  EXPECT_EQ(add("600000", 1, nullptr, &last), 2);
  EXPECT_EQ(last, 0);
  EXPECT_EQ(th::log_entries(),
            std::vector<std::string>{" save2blk 重建板块失败: SH600000 " + full(blk(1))});
  EXPECT_FALSE(th::exists("userdata\\block"));
}

// Another process's handle opened without sharing: every export refuses
// through its open failure and the file stays as it was.
TEST_F(Blocks, FileHeldOpenWithoutSharing) {
  const std::string before = image({"SH600000", "SZ000001"});
  th::write_file(blk(1), before);
  // Share mode 0 makes every other open of the file fail until CloseHandle, even one from this
  // same process.
  HANDLE h = CreateFileA(full(blk(1)).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  const float one = 1;
  float last = -1;
  EXPECT_EQ(add("600036", 1, nullptr, &last), 2);
  EXPECT_EQ(last, 0);
  EXPECT_EQ(add("600036", 1, &one, &last), 2);
  EXPECT_EQ(last, 0);
  EXPECT_EQ(del("600000"), -1);
  EXPECT_EQ(count(1), 0);
  // Closed before the file is read back below, since that read needs to open it too.
  CloseHandle(h);
  const std::string p = full(blk(1));
  // One line for each refused call, in call order: end add, front add, removal, count.
  EXPECT_EQ(th::log_entries(), (std::vector<std::string>{
                                   p + " SH600036 save2blk 打开失败:",
                                   p + " SH600036 save2blk 打开失败:",
                                   p + " SH600000  -NG 打开板块失败",
                                   "Sknumber_in_block 打开文件 " + p + " 失败",
                               }));
  EXPECT_EQ(th::read_file(blk(1)), before);
  EXPECT_EQ(count(1), 2);
}

TEST_F(Blocks, HostileValuesStayInsideTheArrays) {
  // No bars: nothing to report in, nothing written.
  Call none;
  // Without bars there is no last slot, so each export has to return -1 before it writes a result
  // or a file.
  none.bars({});
  none.code("600000").number(1).arg2(1);
  EXPECT_EQ(dll.call("_save2blk@4", none.record()), -1);
  EXPECT_EQ(dll.call("_del2blk@4", none.record()), -1);
  EXPECT_EQ(dll.call(kBknumb, none.record()), -1);
  EXPECT_FALSE(th::exists(blk(1)));
  // Odd labels: a long one is cut to 8 bytes in the entry, GBK text passes.
  float last = 0;
  add("60000012345678901234", 1, nullptr, &last);
  EXPECT_EQ(last, 1);
  add("中文代码", 1, nullptr, &last);
  EXPECT_EQ(last, 2);
  add("", 1, nullptr, &last);
  EXPECT_EQ(last, 3);
  // The second label is 8 bytes of GBK; with SH in front it is cut to 8, which drops the last
  // character. An empty label leaves just the prefix HK and ten zeros.
  EXPECT_EQ(th::read_file(blk(1)), image({"SH600000", "SH中文代", "HK"}));
  // As block numbers, NaN and the infinities have no integer value, while 1e9 still fits 32 bits.
  // Only the return value and the untouched slot 1 are checked, not which block is used.
  for (float v : {std::nanf(""), INFINITY, -INFINITY, 1e9f}) {
    Call c = block_call("600000", 1, v);
    EXPECT_EQ(dll.call("_save2blk@4", c.record()), 2);
    EXPECT_EQ(c.result()[1], kUntouched);
  }
}

}  // namespace
