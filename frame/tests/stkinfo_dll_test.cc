// LableGet through VORNEX.dll's export table, on stock information files in
// the host folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/call.h"
#include "host/testing/test_folder.h"
#include "host/plugin.h"

namespace {

using th::Call;
using th::kUntouched;

// Builds a file image: zeros up to first_record, the count at byte 8, then the records back to
// back. first_record must be at least 12 so that the count fits in front.
std::string stkinfo(long first_record, size_t record_size, int32_t count,
                    const std::vector<std::pair<std::string, int>>& records) {
  std::string s(static_cast<size_t>(first_record), '\0');
  std::memcpy(&s[8], &count, 4);
  for (const auto& r : records) {
    // The filler is not zero, so a code ends only where its copied terminator stands.
    std::string rec(record_size, '\x11');
    std::memcpy(&rec[0], r.first.c_str(), r.first.size() + 1);
    // The label is the last of the 272 bytes a lookup needs. The cast keeps the low eight bits, so
    // 0xFF and -1 store the same byte.
    rec[271] = static_cast<char>(r.second);
    s += rec;
  }
  return s;
}
std::string info70(int32_t count, const std::vector<std::pair<std::string, int>>& r) {
  return stkinfo(17574, 320, count, r);
}
// Records of 273 bytes leave one filler byte after the label; those of the 70 layout leave 48.
std::string info60(int32_t count, const std::vector<std::pair<std::string, int>>& r) {
  return stkinfo(11259470, 273, count, r);
}

class LableGet : public th::HostTest {
 protected:
  th::Plugin dll{th::vornex_path()};
  // Returns what LableGet returned; *last is the last slot.
  int label(const std::string& code, float* last, bool is_index = false) {
    // Three bars give slots 0 to 2; the successful lookups below return 2, the index of the last.
    Call c(th::daily_bars(th::utc(2024, 1, 2), {10, 11, 12}));
    c.code(code, is_index);
    int r = dll.call("_LableGet@4", c.record());
    *last = c.result()[2];
    // Holds for refusals and successes alike: the slot before the last is not written.
    EXPECT_EQ(c.result()[1], kUntouched);
    return r;
  }
};

TEST_F(LableGet, ReadsTheSignedLabelByteOfTheFirstRecord) {
  th::write_file("data\\SH\\STKINFO70.DAT",
                 info70(4, {{"600000", 7}, {"600036", 0xFF}, {"600000", 9}, {"601988", -128}}));
  float last = 0;
  EXPECT_EQ(label("600000", &last), 2);  // listed twice: the first record
  EXPECT_EQ(last, 7);
  EXPECT_EQ(label("600036", &last), 2);  // 0xFF is -1, a value and not a refusal
  EXPECT_EQ(last, -1);
  EXPECT_EQ(label("601988", &last), 2);
  EXPECT_EQ(last, -128);
  EXPECT_TRUE(th::log_entries().empty());
  // A refusal returns -1 and leaves the slot alone, which tells it from a stored label of -1.
  EXPECT_EQ(label("600099", &last), -1);
  EXPECT_EQ(last, kUntouched);
  EXPECT_EQ(th::log_entries(), std::vector<std::string>{"GetStockInfo 没有找到股票: 600099"});
}

TEST_F(LableGet, SeventyFirstThenSixtyAndTheExchangeFolder) {
  th::write_file("data\\SH\\STKINFO70.DAT", info70(1, {{"600000", 70}}));
  th::write_file("data\\SH\\STKINFO60.DAT", info60(1, {{"600000", 60}}));
  float last = 0;
  EXPECT_EQ(label("600000", &last), 2);
  EXPECT_EQ(last, 70);
  // A 70 file that cannot be opened (held without sharing) gives way to the 60 file.
  HANDLE h = CreateFileA(th::host_path("data\\SH\\STKINFO70.DAT").c_str(), GENERIC_READ, 0,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // Without this exclusive handle the 70 file would still open and the next lookup would give 70.
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(label("600000", &last), 2);
  EXPECT_EQ(last, 60);
  // The handle shares nothing, deletion included, so it must be closed before the file can be
  // removed.
  CloseHandle(h);
  th::remove_path("data\\SH\\STKINFO70.DAT");
  EXPECT_EQ(label("600000", &last), 2);  // the records lie 10.7 MB in
  EXPECT_EQ(last, 60);
  // Codes below 600000 are looked up under SZ.
  th::write_file("data\\SZ\\STKINFO70.DAT", info70(2, {{"000001", 1}, {"399001", 2}}));
  EXPECT_EQ(label("399001", &last), 2);
  EXPECT_EQ(last, 2);
  EXPECT_EQ(label("000002", &last), -1);
  EXPECT_EQ(th::log_entries(), std::vector<std::string>{"GetStockInfo 没有找到股票: 000002"});
}

TEST_F(LableGet, RefusalsAndTheirLines) {
  float last = 0;
  EXPECT_EQ(label("000001", &last, true), -1);  // an index: no file opened, no line
  EXPECT_EQ(last, kUntouched);
  EXPECT_TRUE(th::log_entries().empty());

  // With neither file there, the one line logged names the 60 file, the last one tried.
  EXPECT_EQ(label("600000", &last), -1);
  EXPECT_EQ(th::log_entries(), std::vector<std::string>{"没找到文件 " + th::host_path(
                                                             "data\\SH\\STKINFO60.DAT")});
  th::clear_log();
  // A 70 file that opens but lists nothing ends the search: the line is the not-found one, not one
  // about the 60 file.
  th::write_file("data\\SH\\STKINFO70.DAT", info70(0, {{"600000", 5}}));  // count 0
  EXPECT_EQ(label("600000", &last), -1);
  EXPECT_EQ(th::log_entries(), std::vector<std::string>{"GetStockInfo 没有找到股票: 600000"});

  Call none;
  // With no bars, record() gives a count of 0 and null data and result pointers.
  none.bars({});
  EXPECT_EQ(dll.call("_LableGet@4", none.record()), -1);
}

TEST_F(LableGet, FilesShorterThanTheirCountAreReadSafely) {
  std::string f = info70(1000, {{"600000", 1}, {"600001", 2}, {"600002", 3}});
  // Cuts the 48 bytes behind the third record's label.
  th::write_file("data\\SH\\STKINFO70.DAT", f.substr(0, f.size() - 320 + 272));
  float last = 0;
  EXPECT_EQ(label("600002", &last), 2);  // its first 272 bytes are there
  EXPECT_EQ(last, 3);
  // One byte less takes the label byte itself, which loses this record but not the one before it.
  th::write_file("data\\SH\\STKINFO70.DAT", f.substr(0, f.size() - 320 + 271));
  EXPECT_EQ(label("600002", &last), -1);
  EXPECT_EQ(label("600001", &last), 2);
  // Long enough for the count, but far short of the first record at 17574.
  th::write_file("data\\SH\\STKINFO70.DAT", f.substr(0, 100));
  EXPECT_EQ(label("600000", &last), -1);
  th::write_file("data\\SH\\STKINFO70.DAT", "");
  EXPECT_EQ(label("600000", &last), -1);
}

}  // namespace
