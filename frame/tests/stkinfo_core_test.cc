// The stock information record reader over bytes and over files, read in
// blocks of every size: the block reader must agree with the byte reader on
// every file, including files shorter than their count claims.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "frame/file.h"
#include "frame/stkinfo.h"
#include "frame/testing/fake_env.h"

namespace vx {
namespace {

// A file image in a layout: count at byte 8, records from first_record.
std::string make_image(const StkInfoLayout& lay, int32_t count,
                       const std::vector<std::pair<std::string, int>>& records) {
  std::string s(static_cast<size_t>(lay.first_record), '\x5A');
  std::memcpy(&s[8], &count, 4);
  for (const auto& r : records) {
    std::string rec(lay.record_size, '\x33');
    std::memcpy(&rec[0], r.first.c_str(), r.first.size() + 1);
    rec[kStkInfoLabelAt] = static_cast<char>(r.second);
    s += rec;
  }
  return s;
}

const StkInfoLayout kSmall = {"SMALL.DAT", 40, 300};

class StkInfoFiles : public ::testing::Test {
 protected:
  FakeEnv env;
  const std::string root = "fs_stkinfo";
  void SetUp() override {
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    env.fs_root = root;
  }
  // The block reader on the image, with every block size from one record
  // up; each must give what the byte reader gives.
  long find_all_ways(const std::string& image, const StkInfoLayout& lay, const char* code,
                     std::string* record) {
    char want[kStkInfoRead];
    long expect = stkinfo_find_in_bytes(image.data(), image.size(), lay, code, want);
    FILE* w = std::fopen((root + "/f.dat").c_str(), "wb");
    std::fwrite(image.data(), 1, image.size(), w);
    std::fclose(w);
    for (size_t chunk : {size_t(1), lay.record_size, 2 * lay.record_size + 7, size_t(1) << 20}) {
      File f("D:\\f.dat", "rb");
      char got[kStkInfoRead];
      long at = stkinfo_find(f, lay, code, got, chunk);
      EXPECT_EQ(at, expect) << code << " chunk " << chunk;
      if (at >= 0 && expect >= 0) {
        EXPECT_EQ(std::memcmp(got, want, kStkInfoRead), 0);
      }
    }
    if (expect >= 0) record->assign(want, kStkInfoRead);
    return expect;
  }
};

TEST_F(StkInfoFiles, FindsTheFirstExactCode) {
  std::string img = make_image(kSmall, 5,
                               {{"600000", 1}, {"6000001", 2}, {"600001", -1}, {"600001", 9},
                                {"60000", 4}});
  std::string rec;
  EXPECT_EQ(find_all_ways(img, kSmall, "600000", &rec), 0);
  EXPECT_EQ(stkinfo_label(rec.data()), 1);
  EXPECT_EQ(find_all_ways(img, kSmall, "600001", &rec), 2);  // listed twice: the first
  EXPECT_EQ(stkinfo_label(rec.data()), -1);                   // 0xFF is signed
  EXPECT_EQ(stkinfo_code(rec.data()), "600001");
  EXPECT_EQ(find_all_ways(img, kSmall, "60000", &rec), 4);
  EXPECT_EQ(find_all_ways(img, kSmall, "6000", &rec), -1);
  EXPECT_EQ(find_all_ways(img, kSmall, "", &rec), -1);
}

TEST_F(StkInfoFiles, CountAndFileSizeBoundTheSearch) {
  std::vector<std::pair<std::string, int>> recs;
  for (int i = 0; i < 9; ++i) recs.push_back({"60000" + std::to_string(i), i});
  std::string rec;
  // The count stops the search before records that exist.
  EXPECT_EQ(find_all_ways(make_image(kSmall, 4, recs), kSmall, "600003", &rec), 3);
  EXPECT_EQ(find_all_ways(make_image(kSmall, 4, recs), kSmall, "600004", &rec), -1);
  // Zero and negative counts find nothing.
  EXPECT_EQ(find_all_ways(make_image(kSmall, 0, recs), kSmall, "600000", &rec), -1);
  EXPECT_EQ(find_all_ways(make_image(kSmall, -3, recs), kSmall, "600000", &rec), -1);
  // A count beyond the file: only what is there.
  std::string big = make_image(kSmall, 0x7FFFFFFF, recs);
  EXPECT_EQ(find_all_ways(big, kSmall, "600008", &rec), 8);
  EXPECT_EQ(find_all_ways(big, kSmall, "600009", &rec), -1);
  // A last record cut short: found while its first 272 bytes are whole.
  std::string cut = big.substr(0, big.size() - (kSmall.record_size - kStkInfoRead));
  EXPECT_EQ(find_all_ways(cut, kSmall, "600008", &rec), 8);
  EXPECT_EQ(stkinfo_label(rec.data()), 8);
  EXPECT_EQ(find_all_ways(cut.substr(0, cut.size() - 1), kSmall, "600008", &rec), -1);
  // Files that end before the records, or before the count.
  EXPECT_EQ(find_all_ways(big.substr(0, 40), kSmall, "600000", &rec), -1);
  EXPECT_EQ(find_all_ways(big.substr(0, 11), kSmall, "600000", &rec), -1);
  EXPECT_EQ(find_all_ways("", kSmall, "600000", &rec), -1);
}

TEST_F(StkInfoFiles, CodesWithoutTerminatorInTheReadPartNeverMatch) {
  std::string img = make_image(kSmall, 1, {{"6", 5}});
  std::memset(&img[kSmall.first_record], '6', kStkInfoRead);  // no zero in 272 bytes
  std::string rec;
  EXPECT_EQ(find_all_ways(img, kSmall, std::string(271, '6').c_str(), &rec), -1);
  EXPECT_EQ(find_all_ways(img, kSmall, std::string(272, '6').c_str(), &rec), -1);
  EXPECT_EQ(find_all_ways(img, kSmall, std::string(300, '6').c_str(), &rec), -1);
  img[kSmall.first_record + 271] = '\0';  // now a 271-character code
  EXPECT_EQ(find_all_ways(img, kSmall, std::string(271, '6').c_str(), &rec), 0);
  EXPECT_EQ(stkinfo_code(rec.data()).size(), 271u);
}

TEST(StkInfoLayouts, AsTheHostWritesThem) {
  EXPECT_EQ(kStkInfo70.first_record, 0x44A6);
  EXPECT_EQ(kStkInfo70.record_size, 320u);
  EXPECT_EQ(kStkInfo60.first_record, 0xABCE4E);
  EXPECT_EQ(kStkInfo60.record_size, 273u);
  EXPECT_EQ(stkinfo_record_offset(kStkInfo60, 2), 11259470 + 546);
  unsigned char head[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0x70, 0x17, 0, 0};
  int32_t count = 0;
  EXPECT_TRUE(stkinfo_count(head, 12, &count));
  EXPECT_EQ(count, 6000);
  EXPECT_FALSE(stkinfo_count(head, 11, &count));
}

}  // namespace
}  // namespace vx
