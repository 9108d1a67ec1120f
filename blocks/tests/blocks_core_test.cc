// The block file codec, and the block operations over real files with
// faults injected through FakeEnv: a missing block folder, a file held open
// without sharing, a write that fails part-way, a failed rename. After every
// refused write the block file must be unchanged byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "blocks/block_file.h"
#include "blocks/blocks.h"
#include "blocks/save2blk0.h"
#include "frame/paths.h"
#include "frame/snapshot.h"
#include "frame/testing/fake_env.h"
#include "frame/testing/files.h"

namespace vx {
namespace {

std::string entry_bytes(const std::string& code) {
  std::string e(12, '\0');
  e.replace(0, code.size() < 8 ? code.size() : 8, code.substr(0, 8));
  return e;
}

const std::string kMagic("\xA5\x00\x51\xFF", 4);

std::string image(const std::vector<std::string>& codes, const std::string& header = kMagic) {
  std::string s = header;
  for (const auto& c : codes) s += entry_bytes(c);
  return s;
}

// ---- codec -------------------------------------------------------------

TEST(BlockCodec, ParsesWholeEntriesOfAnyImage) {
  struct Case {
    std::string bytes;
    bool has_header;
    size_t entries, tail;
  } cases[] = {
      {"", false, 0, 0},
      {std::string("\xA5\x00", 2), false, 0, 2},
      {kMagic, true, 0, 0},
      {image({"SH600000", "SZ000001"}), true, 2, 0},
      {image({"SH600000", "SZ000001"}) + "SH601", true, 2, 5},
      {kMagic + std::string(11, 'x'), true, 0, 11},
  };
  for (const auto& c : cases) {
    BlockFile b = parse_block(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(b.has_header, c.has_header) << c.bytes.size();
    EXPECT_EQ(b.entries.size(), c.entries) << c.bytes.size();
    EXPECT_EQ(b.tail_bytes, c.tail) << c.bytes.size();
    EXPECT_EQ(block_entry_count(c.bytes.size()), c.entries);
  }
  std::string other = image({"SH600000"}, std::string("\x01\x02\x03\x04", 4));
  BlockFile b = parse_block(other.data(), other.size());
  EXPECT_EQ(b.header, 0x04030201u);  // the header is taken as it is, not tested
  EXPECT_EQ(block_entry_text(b.entries[0]), "SH600000");
  EXPECT_EQ(encode_block(b.header, b.entries), other);
  EXPECT_EQ(encode_block(BLOCK_MAGIC, {}), kMagic);
}

TEST(BlockCodec, EntryCodesAndMatching) {
  EXPECT_EQ(block_form_code("600000"), "SH600000");
  EXPECT_EQ(block_form_code("000001"), "SZ000001");
  EXPECT_EQ(block_form_code("00700"), "HK00700");
  EXPECT_EQ(block_form_code("900901"), "SH900901");  // never B$ in blocks

  BlockEntry e = make_block_entry("HK00700");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&e), 12), entry_bytes("HK00700"));
  e = make_block_entry("SH6000001234");  // longer than 8: cut
  EXPECT_EQ(std::string(e.code, 8), "SH600000");
  EXPECT_EQ(e.reserved, 0);
  // The comparison is limited to 8 bytes and stops at a zero byte.
  EXPECT_TRUE(block_entry_matches(make_block_entry("SH600000"), "SH6000001234"));
  EXPECT_FALSE(block_entry_matches(make_block_entry("HK00700"), "HK007000"));
  EXPECT_FALSE(block_entry_matches(make_block_entry("SH600000"), "SH60000"));
  std::vector<BlockEntry> list = {make_block_entry("SZ000001"), make_block_entry("SH600000"),
                                  make_block_entry("SH600000")};
  EXPECT_EQ(find_block_entry(list, "SH600000"), 1);
  EXPECT_EQ(find_block_entry(list, "SH600001"), -1);
}

// ---- operations on real files ------------------------------------------

class Blocks : public ::testing::Test {
 protected:
  FakeEnv env;
  std::string root = "fs_blocks";

  void SetUp() override {
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root + "/host/userdata/block");
    env.fs_root = root;
    std::remove("VORNEX.log");
  }

  static std::string blk(const std::string& name) {
    return "D:\\host\\userdata\\block\\" + name + ".BLK";
  }
  void put(const std::string& path, const std::string& bytes) {
    ASSERT_TRUE(vx::testing::write_bytes(env.real_path(path.c_str()), bytes));
  }
  std::optional<std::string> get(const std::string& path) {
    return vx::testing::read_bytes(env.real_path(path.c_str()));
  }
  std::string log() { return vx::testing::log_file_text(); }
  // Nothing left beside the block files (no stray .vxtmp).
  size_t files_in_block_folder() {
    size_t n = 0;
    for (auto& e : std::filesystem::directory_iterator(root + "/host/userdata/block")) {
      (void)e;
      ++n;
    }
    return n;
  }
};

// A call record for save2blk / del2blk / bknumb.
struct Rec {
  std::vector<float> result = std::vector<float>(3, -7777.0f);
  float p1, p2, p3;
  char label[32];
  tagCALCINFO ci{};
  Rec(const char* code, float cond, float block, std::optional<float> front = std::nullopt) {
    std::snprintf(label, sizeof label, "%s", code);
    p1 = cond;
    p2 = block;
    p3 = front.value_or(0);
    ci.label = label;
    ci.count = 3;
    ci.param1_start = -1;
    ci.param1 = &p1;
    ci.param2 = &p2;
    ci.param3 = front ? &p3 : nullptr;
    ci.result = result.data();
    ci.data_type = 8;
  }
  float last() const { return result[2]; }
};

const char* kBlock1 = "自选股1";

TEST_F(Blocks, AddsAtTheEndAndAtTheFrontAndCountsWholeFile) {
  Rec a("600000", 1, 1);
  EXPECT_EQ(save2blk_impl(&a.ci), 2);
  EXPECT_EQ(a.last(), 1);
  EXPECT_EQ(get(blk(kBlock1)), image({"SH600000"}));
  Rec b("000001", 1, 1);
  EXPECT_EQ(save2blk_impl(&b.ci), 2);
  EXPECT_EQ(b.last(), 2);
  Rec c("00700", 1, 1, 1.0f);
  EXPECT_EQ(save2blk_impl(&c.ci), 2);
  EXPECT_EQ(c.last(), 3);
  EXPECT_EQ(get(blk(kBlock1)), image({"HK00700", "SH600000", "SZ000001"}));
  EXPECT_EQ(Sknumber_in_block(blk(kBlock1).c_str()), 3);
  EXPECT_EQ(files_in_block_folder(), 1u);
}

TEST_F(Blocks, NoEntryIsLostBeyondTwoAndAHalfThousand) {
  std::vector<std::string> codes;
  for (int i = 0; i < 3000; ++i) codes.push_back("SH" + std::to_string(600000 + i));
  put(blk(kBlock1), image(codes));

  EXPECT_EQ(Sknumber_in_block(blk(kBlock1).c_str()), 3000);
  Rec dup("602999", 1, 1);  // listed behind the first 2500
  save2blk_impl(&dup.ci);
  EXPECT_EQ(dup.last(), 3000);
  EXPECT_EQ(get(blk(kBlock1)), image(codes));

  Rec front("000001", 1, 1, 1.0f);
  save2blk_impl(&front.ci);
  EXPECT_EQ(front.last(), 3001);
  codes.insert(codes.begin(), "SZ000001");
  EXPECT_EQ(get(blk(kBlock1)), image(codes));

  Rec del("602998", 1, 1);
  EXPECT_EQ(del2blk_impl(&del.ci), 0);
  codes.erase(codes.end() - 2);
  EXPECT_EQ(get(blk(kBlock1)), image(codes));
  EXPECT_EQ(Sknumber_in_block(blk(kBlock1).c_str()), 3000);
}

TEST_F(Blocks, TruncatedFilesAreReadByWholeEntriesAndWrittenWhole) {
  const std::string stray = "SH60";  // a cut-off entry behind two whole ones
  std::string other_header("\x01\x02\x03\x04", 4);
  put(blk(kBlock1), image({"SH600000", "SZ000001"}, other_header) + stray);
  EXPECT_EQ(Sknumber_in_block(blk(kBlock1).c_str()), 2);

  // An end insert does not land behind the stray bytes: the whole entries
  // and the new one are written anew, the header kept.
  Rec add("600001", 1, 1);
  save2blk_impl(&add.ci);
  EXPECT_EQ(add.last(), 3);
  EXPECT_EQ(get(blk(kBlock1)), image({"SH600000", "SZ000001", "SH600001"}, other_header));

  put(blk(kBlock1), image({"SH600000", "SZ000001"}, other_header) + stray);
  Rec del("600000", 1, 1);
  EXPECT_EQ(del2blk_impl(&del.ci), 0);
  EXPECT_EQ(get(blk(kBlock1)), image({"SZ000001"}));

  // Files with no whole entry (empty, a cut header, a header and a
  // fragment) are written anew with the one entry.
  for (std::string bytes : {std::string(), std::string("\xA5\x00", 2), kMagic + "SH6000"}) {
    put(blk(kBlock1), bytes);
    Rec r("600000", 1, 1);
    save2blk_impl(&r.ci);
    EXPECT_EQ(r.last(), 1) << bytes.size();
    EXPECT_EQ(get(blk(kBlock1)), image({"SH600000"})) << bytes.size();
    Rec gone("600000", 1, 1);
    EXPECT_EQ(del2blk_impl(&gone.ci), 0);
    EXPECT_EQ(get(blk(kBlock1)), kMagic);
  }
}

// Entries of zeros at the end are what an append a power cut stopped
// leaves: no entry, counted by nobody, written over by the next end insert
// and dropped by every rewrite.
TEST_F(Blocks, ZeroEntriesAtTheEndAreNoEntries) {
  const std::string zero(12, '\0');
  struct {
    std::string bytes;
    size_t entries;
  } images[] = {
      {image({"SH600000"}) + zero + zero, 1},
      {image({"SH600000"}) + zero + "SH6", 1},
      {image({"SH600000"}) + zero + image({"SZ000001"}).substr(4), 3},  // a zero entry inside stays
      {kMagic + zero, 0},
  };
  for (const auto& c : images) {
    EXPECT_EQ(block_real_entry_count(c.bytes.data(), c.bytes.size()), c.entries) << c.bytes.size();
    EXPECT_EQ(parse_block(c.bytes.data(), c.bytes.size()).entries.size(), c.entries);
    // bknumb counts the same from its kept copy and reading the file.
    for (bool kept : {true, false}) {
      set_file_snapshots_enabled(kept);
      put(blk(kBlock1), c.bytes);
      Rec count("600000", 1, 0);
      bknumb_impl(&count.ci);
      EXPECT_EQ(count.last(), static_cast<float>(c.entries)) << c.bytes.size() << (kept ? " kept" : "");
    }
    set_file_snapshots_enabled(true);
  }
  put(blk(kBlock1), image({"SH600000"}) + zero + zero);
  Rec add("600001", 1, 1);
  save2blk_impl(&add.ci);
  EXPECT_EQ(add.last(), 2);
  EXPECT_EQ(get(blk(kBlock1)), image({"SH600000", "SH600001"}));
  put(blk(kBlock1), image({"SH600000", "SZ000001"}) + zero);
  Rec front("600001", 1, 1, 1);
  save2blk_impl(&front.ci);
  EXPECT_EQ(get(blk(kBlock1)), image({"SH600001", "SH600000", "SZ000001"}));
}

// ---- faults --------------------------------------------------------------

TEST_F(Blocks, MissingBlockFolderRefusesEveryOperation) {
  std::filesystem::remove_all(root + "/host/userdata/block");
  Rec add("600000", 1, 1);
  EXPECT_EQ(save2blk_impl(&add.ci), 2);
  EXPECT_EQ(add.last(), 0);
  EXPECT_NE(log().find(" save2blk 重建板块失败: SH600000 D:\\host\\userdata\\block\\自选股1.BLK"),
            std::string::npos);
  Rec del("600000", 1, 1);
  EXPECT_EQ(del2blk_impl(&del.ci), -1);
  EXPECT_NE(log().find("自选股1.BLK SH600000  -NG 打开板块失败"), std::string::npos);
  EXPECT_EQ(Sknumber_in_block(blk(kBlock1).c_str()), 0);
  EXPECT_NE(log().find("Sknumber_in_block 打开文件 D:\\host\\userdata\\block\\自选股1.BLK 失败"),
            std::string::npos);
  EXPECT_EQ(save2blk0("600000", "Alerts", 0), -1);
  EXPECT_NE(log().find(" save2blk0 重建板块失败: SH600000"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(root + "/host/userdata/block"));
}

TEST_F(Blocks, LockedFileIsRefusedAndLeftAlone) {
  const std::string before = image({"SH600000", "SZ000001"});
  put(blk(kBlock1), before);
  env.locked.insert(blk(kBlock1));
  for (std::optional<float> front : {std::optional<float>(), std::optional<float>(1.0f)}) {
    Rec add("600001", 1, 1, front);
    EXPECT_EQ(save2blk_impl(&add.ci), 2);
    EXPECT_EQ(add.last(), 0);
  }
  EXPECT_NE(log().find("自选股1.BLK SH600001 save2blk 打开失败:"), std::string::npos);
  Rec del("600000", 1, 1);
  EXPECT_EQ(del2blk_impl(&del.ci), -1);
  EXPECT_EQ(Sknumber_in_block(blk(kBlock1).c_str()), 0);
  env.locked.insert(blk("Alerts"));
  put(blk("Alerts"), before);
  EXPECT_EQ(save2blk0("600001", "Alerts", 0), -1);
  EXPECT_NE(log().find("Alerts.BLK SH600001 save2blk0 打开失败:"), std::string::npos);
  env.locked.clear();
  EXPECT_EQ(get(blk(kBlock1)), before);
  EXPECT_EQ(get(blk("Alerts")), before);
}

// Every operation that writes, with the write failing after each possible
// number of bytes: the export refuses as it must and the file is unchanged
// (or, for a block that did not exist, still absent), with nothing left
// beside it.
TEST_F(Blocks, WriteFailingPartWayLeavesTheFileAsItWas) {
  const std::string before = image({"SH600000", "SZ000001", "SH600002"});
  struct Op {
    const char* what;
    bool existing;
    size_t bytes_written;  // size of the write that is made to fail
    std::function<void()> run;
  };
  std::vector<Op> ops = {
      {"create", false, 16,
       [] {
         Rec r("600009", 1, 1);
         EXPECT_EQ(save2blk_impl(&r.ci), 2);
         EXPECT_EQ(r.last(), 0);
       }},
      {"append", true, 12,
       [] {
         Rec r("600009", 1, 1);
         EXPECT_EQ(save2blk_impl(&r.ci), -1);
         EXPECT_EQ(r.last(), -7777.0f);  // untouched
       }},
      {"front", true, 52,
       [] {
         Rec r("600009", 1, 1, 1.0f);
         EXPECT_EQ(save2blk_impl(&r.ci), 2);
         EXPECT_EQ(r.last(), 0);
       }},
      {"remove", true, 28,
       [] {
         Rec r("000001", 1, 1);
         EXPECT_EQ(del2blk_impl(&r.ci), -1);
       }},
      {"save2blk0 append", true, 12, [] { EXPECT_EQ(save2blk0("600009", kBlock1, 0), -1); }},
      {"save2blk0 front", true, 52, [] { EXPECT_EQ(save2blk0("600009", kBlock1, 1), -1); }},
  };
  for (const Op& op : ops) {
    for (size_t budget = 0; budget < op.bytes_written; ++budget) {
      SCOPED_TRACE(std::string(op.what) + " budget " + std::to_string(budget));
      std::remove(env.real_path(blk(kBlock1).c_str()).c_str());
      if (op.existing) put(blk(kBlock1), before);
      env.write_budget = static_cast<long long>(budget);
      op.run();
      env.write_budget = -1;
      if (op.existing)
        EXPECT_EQ(get(blk(kBlock1)), before);
      else
        EXPECT_FALSE(get(blk(kBlock1)).has_value());
      EXPECT_EQ(files_in_block_folder(), op.existing ? 1u : 0u);
    }
  }
}

TEST_F(Blocks, FailedRenameLeavesTheFileAsItWas) {
  const std::string before = image({"SH600000", "SZ000001"});
  put(blk(kBlock1), before);
  env.fail_rename = true;
  Rec front("600009", 1, 1, 1.0f);
  EXPECT_EQ(save2blk_impl(&front.ci), 2);
  EXPECT_EQ(front.last(), 0);
  EXPECT_NE(log().find("自选股1.BLK SH600009  +NG 重建板块失败3"), std::string::npos);
  Rec del("600000", 1, 1);
  EXPECT_EQ(del2blk_impl(&del.ci), -1);
  EXPECT_NE(log().find("Del2blk 写文件失败 D:\\host\\userdata\\block\\自选股1.BLK"),
            std::string::npos);
  EXPECT_EQ(get(blk(kBlock1)), before);
  EXPECT_EQ(files_in_block_folder(), 1u);

  put(blk(kBlock1), kMagic);  // no entry: written anew, which fails too
  Rec again("600009", 1, 1);
  save2blk_impl(&again.ci);
  EXPECT_EQ(again.last(), 0);
  EXPECT_NE(log().find("SH600009 D:\\host\\userdata\\block\\自选股1.BLK  +NG 重新打开失败0"),
            std::string::npos);
  EXPECT_EQ(get(blk(kBlock1)), kMagic);
  Rec create("600009", 1, 2);  // block 2 does not exist yet
  save2blk_impl(&create.ci);
  EXPECT_EQ(create.last(), 0);
  EXPECT_FALSE(get(blk("自选股2")).has_value());

  // An end insert renames nothing and goes ahead.
  put(blk(kBlock1), before);
  Rec append("600009", 1, 1);
  save2blk_impl(&append.ci);
  EXPECT_EQ(append.last(), 3);
}

// A folder where no new file can be made (read-only, or the name beside the
// block taken by a file another program holds): every rewrite fails at its
// first step and the block stays as it was; an end insert still goes in.
TEST_F(Blocks, NoFileCanBeMadeBesideTheBlock) {
  const std::string before = image({"SH600000", "SZ000001"});
  put(blk(kBlock1), before);
  env.fail_create = true;
  Rec front("600009", 1, 1, 1.0f);
  save2blk_impl(&front.ci);
  EXPECT_EQ(front.last(), 0);
  Rec del("600000", 1, 1);
  EXPECT_EQ(del2blk_impl(&del.ci), -1);
  Rec create("600009", 1, 2);
  save2blk_impl(&create.ci);
  EXPECT_EQ(create.last(), 0);
  EXPECT_EQ(get(blk(kBlock1)), before);
  EXPECT_FALSE(get(blk("自选股2")).has_value());
  Rec append("600009", 1, 1);
  save2blk_impl(&append.ci);
  EXPECT_EQ(append.last(), 3);
}

// ---- save2blk0 -------------------------------------------------------------

TEST_F(Blocks, Save2blk0AddsByNameAndRefusesNamesLeavingTheFolder) {
  EXPECT_EQ(save2blk0("600000", "Alerts", 0), 0);
  EXPECT_EQ(save2blk0("000001", "Alerts", 1), 0);
  EXPECT_EQ(save2blk0("600000", "Alerts", 1), -1);  // listed already: no line
  EXPECT_EQ(get(blk("Alerts")), image({"SZ000001", "SH600000"}));
  EXPECT_EQ(log(), "");

  env.ini["板块名"]["Alerts"] = "预警";  // the settings may map the name
  EXPECT_EQ(save2blk0("600000", "Alerts", 0), 0);
  EXPECT_EQ(get(blk("预警")), image({"SH600000"}));

  for (const char* bad : {"..\\自选股1", "a\\b", "a/b", "C:x", "..", "", "x\\..\\..\\y"}) {
    std::remove("VORNEX.log");
    EXPECT_EQ(save2blk0("600001", bad, 0), -1) << bad;
    EXPECT_NE(log().find("save2blk0 板块名不合法:"), std::string::npos) << bad;
  }
  EXPECT_EQ(save2blk0("600001", nullptr, 0), -1);
  EXPECT_EQ(save2blk0(nullptr, "Alerts", 0), -1);
  EXPECT_EQ(save2blk0("", "Alerts", 0), -1);
  EXPECT_FALSE(get("D:\\host\\userdata\\自选股1.BLK").has_value());
  EXPECT_EQ(files_in_block_folder(), 2u);
}

TEST_F(Blocks, HostileArgumentsTouchNothingOutsideTheRecord) {
  // count 0: no last slot, no file work.
  Rec r("600000", 1, 1);
  r.ci.count = 0;
  EXPECT_EQ(save2blk_impl(&r.ci), -1);
  EXPECT_EQ(del2blk_impl(&r.ci), -1);
  EXPECT_EQ(bknumb_impl(&r.ci), -1);
  EXPECT_FALSE(get(blk(kBlock1)).has_value());
  // NaN and infinities as block numbers and conditions.
  for (float v : {std::nanf(""), INFINITY, -INFINITY, 1e9f}) {
    Rec c("600000", v, 1);
    EXPECT_EQ(save2blk_impl(&c.ci), 2);
    Rec b("600000", 1, v);
    EXPECT_EQ(save2blk_impl(&b.ci), 2);
    EXPECT_EQ(c.result[0], -7777.0f);
    EXPECT_EQ(c.result[1], -7777.0f);
  }
  Rec nan_cond("600000", std::nanf(""), 1);
  save2blk_impl(&nan_cond.ci);
  EXPECT_EQ(nan_cond.last(), 0);
}

}  // namespace
}  // namespace vx
