// The record codecs, and the store's behaviour under I/O faults and hostile
// call records, on real files through FakeEnv (natively with the sanitizers,
// and under Wine).
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "customdata/data_file.h"
#include "customdata/savedata0.h"
#include "customdata/series_import.h"
#include "customdata/store.h"
#include "frame/testing/fake_env.h"
#include "frame/testing/files.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

std::string rec_bytes(int32_t day, float v) {
  unsigned char b[8];
  encode_record(DataRecord{day, v}, b);
  return std::string(reinterpret_cast<char*>(b), 8);
}

const int32_t kDay = 19724 * 86400;  // 2024-01-02

TEST(Codec, WholeRecordsOnlyAndTheReadLimit) {
  struct Case {
    size_t bytes, want;
  } cases[] = {{0, 0}, {7, 0}, {8, 1}, {15, 1}, {16, 2}, {8 * 4000, 4000}, {8 * 4001 + 3, 4000}};
  for (const Case& c : cases) {
    std::string buf;
    for (size_t i = 0; i * 8 < c.bytes; ++i) buf += rec_bytes(kDay + static_cast<int32_t>(i) * 86400, i + 0.5f);
    buf.resize(c.bytes);
    std::vector<DataRecord> got = decode_records(buf.data(), buf.size());
    ASSERT_EQ(got.size(), c.want) << c.bytes;
    if (c.want) {
      EXPECT_EQ(got.back().day, kDay + static_cast<int32_t>(c.want - 1) * 86400);
      EXPECT_EQ(got.back().value, c.want - 1 + 0.5f);
    }
  }
  // Little-endian on the wire whatever the host order.
  unsigned char b[8];
  encode_record(DataRecord{0x01020304, 1.0f}, b);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b), 8), std::string("\x04\x03\x02\x01\x00\x00\x80\x3f", 8));
}

TEST(Codec, FbStateNeedsTwelveBytes) {
  unsigned char b[13] = {};
  encode_fb_state(FbState{kDay, 7, 2.5f}, b);
  FbState s{};
  EXPECT_FALSE(decode_fb_state(b, 11, &s));
  ASSERT_TRUE(decode_fb_state(b, 13, &s));
  EXPECT_EQ(s.day, kDay);
  EXPECT_EQ(s.next, 7);
  EXPECT_EQ(s.total, 2.5f);
}

TEST(Codec, DayCutTruncatesTowardZero) {
  EXPECT_EQ(day_of(kDay + 86399), kDay);
  EXPECT_EQ(day_of(-1), 0);
  EXPECT_EQ(day_of(-86401), -86400);
}

// A host folder D:\host\ on real files, with the custom data root in place.
class Store : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::absolute("fsroot").string();
    fs::remove_all(root_);
    fs::create_directories(root_ + "/host/userdata/SelfData");
    env.fs_root = root_;
    std::remove("VORNEX.log");
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string real(const std::string& d_path) { return env.real_path(d_path.c_str()); }
  std::string read(const std::string& d_path) {
    return testing::read_bytes(real(d_path)).value_or("<missing>");
  }
  // The file's folder is made one level deep, as the store itself would.
  void write(const std::string& d_path, const std::string& bytes) {
    env.CreateDir(d_path.substr(0, d_path.rfind('\\')).c_str());
    std::ofstream(real(d_path).c_str(), std::ios::binary) << bytes;
  }
  static std::string log() { return testing::log_file_text(); }
  bool leftover(const std::string& d_path) {
    return !testing::temp_files_in(real(d_path.substr(0, d_path.rfind('\\')))).empty();
  }

  FakeEnv env;
  std::string root_;
};

// A call record over arrays of exactly count elements, so that the
// sanitizers catch any access outside them.
struct Rec {
  explicit Rec(int n, int period = 8) : count(n) {
    data.reset(new QuoteBar[n > 0 ? n : 0]);
    series.reset(new float[n > 0 ? n : 0]);
    result.reset(new float[n > 0 ? n : 0]);
    for (int i = 0; i < n; ++i) {
      data[i] = QuoteBar{kDay + i * 86400, 10, 10, 10, 10, 1000, 10000, 0, 0};
      series[i] = i + 1.0f;
      result[i] = -7777;
    }
    ci.label = label;
    ci.count = n;
    ci.data = data.get();
    ci.param1 = series.get();
    ci.param2 = &p2;
    ci.result = result.get();
    ci.data_type = period;
  }
  tagCALCINFO* get() { return &ci; }
  int count;
  char label[16] = "600000";
  std::unique_ptr<QuoteBar[]> data;
  std::unique_ptr<float[]> series, result;
  float p2 = 12, p3 = 0, p4 = 0, one = 0;
  tagCALCINFO ci{};
};

const char kSet12[] = "D:\\host\\userdata\\SelfData\\DATA12\\SH600000.dat";
const char kSet5[] = "D:\\host\\userdata\\SelfData\\DATA5\\SH600000.dat";

TEST_F(Store, SameDayReplacesNewDayAppendsSmallSetsKeepOne) {
  Rec r(3);
  ASSERT_EQ(savedata_impl(r.get()), 2);
  r.series[2] = 9;
  ASSERT_EQ(savedata_impl(r.get()), 2);
  EXPECT_EQ(read(kSet12), rec_bytes(kDay + 2 * 86400, 9));
  r.data[2].time += 86400;
  ASSERT_EQ(savedata_impl(r.get()), 2);
  EXPECT_EQ(read(kSet12), rec_bytes(kDay + 2 * 86400, 9) + rec_bytes(kDay + 3 * 86400, 9));

  r.p2 = 5;
  ASSERT_EQ(savedata_impl(r.get()), 2);
  r.data[2].time += 86400;
  ASSERT_EQ(savedata_impl(r.get()), 2);
  EXPECT_EQ(read(kSet5), rec_bytes(kDay + 4 * 86400, 9));
  EXPECT_FALSE(leftover(kSet5));
}

// readdata answers from a kept copy of the data file; this process's own
// writers (savedata, saveS, the import) drop it, so each change is read at
// the next call even where the file's attributes could not show it.
TEST_F(Store, ReaddataSeesThisProcesssWritesThroughItsKeptCopy) {
  write(kSet12, rec_bytes(kDay, 1) + rec_bytes(kDay + 86400, 2));
  // Attributes no write changes, from long ago: only a drop shows a write.
  Env::FileInfo pinned;
  pinned.exists = true;
  pinned.size = 16;
  pinned.write_time = (env.now - 100) * 10000000LL;
  env.attributes[kSet12] = pinned;
  Rec r(3);
  auto readback = [&] {
    Rec q(3);
    EXPECT_EQ(readdata_impl(q.get()), 0);
    return std::vector<float>(q.result.get(), q.result.get() + 3);
  };
  EXPECT_EQ(readback(), (std::vector<float>{1, 2, 0}));
  EXPECT_EQ(readback(), (std::vector<float>{1, 2, 0}));  // from the copy

  ASSERT_EQ(savedata_impl(r.get()), 2);  // a new day appended
  EXPECT_EQ(readback(), (std::vector<float>{1, 2, 3}));
  r.series[2] = 7;
  ASSERT_EQ(savedata_impl(r.get()), 2);  // the same day overwritten in place
  EXPECT_EQ(readback(), (std::vector<float>{1, 2, 7}));
  ASSERT_EQ(saves_impl(r.get()), 0);  // the whole series
  EXPECT_EQ(readback(), (std::vector<float>{1, 2, 7}));
  r.series[0] = 5;
  ASSERT_EQ(saves_impl(r.get()), 0);
  EXPECT_EQ(readback(), (std::vector<float>{5, 2, 7}));

  SeriesImport what;
  what.set = 12;
  what.code = "600000";
  what.replace = true;  // the file holds records: only a replace drops them
  ASSERT_EQ(import_series(what, {{kDay + 86400, 4}}).outcome, SeriesOutcome::kWritten);
  EXPECT_EQ(readback(), (std::vector<float>{0, 4, 0}));
}

TEST_F(Store, TrailingPartialRecordIsDroppedNotBuiltOn) {
  // A torn earlier write: the new record goes on the record boundary, where
  // readers will find it.
  std::string head = rec_bytes(kDay, 1);
  write(kSet12, head + "\x01\x02\x03");
  Rec r(2);
  ASSERT_EQ(savedata_impl(r.get()), 1);
  EXPECT_EQ(read(kSet12), head + rec_bytes(kDay + 86400, 2));
  write(kSet12, "\x05\x06");
  ASSERT_EQ(savedata_impl(r.get()), 1);
  EXPECT_EQ(read(kSet12), rec_bytes(kDay + 86400, 2));
}

// What an append cut short by a power cut leaves (records of zeros, a
// partial record) is no data: the next store goes after the last real
// record and cuts the tail, and readdata never places it.
TEST_F(Store, ATailOfZerosIsCutByTheNextStoreAndNeverRead) {
  const std::string a = rec_bytes(kDay, 1), b = rec_bytes(kDay + 86400, 2);
  const std::string z(8, '\0');
  struct {
    const char* what;
    std::string before;
    int32_t day;  // of the new record, value 5
    std::string after;
  } cases[] = {
      {"new day after zeros", a + z + z, kDay + 86400, a + rec_bytes(kDay + 86400, 5)},
      {"new day after zeros and a fragment", a + z + "\x01\x02", kDay + 86400, a + rec_bytes(kDay + 86400, 5)},
      {"same day as the last real record", a + b + z, kDay + 86400, a + rec_bytes(kDay + 86400, 5)},
      {"nothing but zeros", z + z, kDay, rec_bytes(kDay, 5)},
  };
  for (const auto& c : cases) {
    write(kSet12, c.before);
    Rec r(2);
    r.series[1] = 5;
    r.data[1].time = c.day;
    ASSERT_EQ(savedata_impl(r.get()), 1) << c.what;
    EXPECT_EQ(read(kSet12), c.after) << c.what;
  }
  write(kSet12, a + b + z + z);
  Rec r(5, period::kMin5);
  EXPECT_EQ(readdata_impl(r.get()), 2);  // two records onto the last two bars
  EXPECT_EQ(r.result[4], 2);
  EXPECT_EQ(r.result[3], 1);
  EXPECT_EQ(r.result[2], 0);
}

// Every writing export against every kind of fault: it refuses, logs its
// line, and the file it would have changed is unchanged byte for byte, with
// nothing left beside it.
enum class Writer { kAppend, kSameDay, kSingleSet, kNamed, kSaveS, kFB };
enum class Fault { kLocked, kBudget0, kBudget3, kBudget5, kBudget5Once, kBudget11, kRename };

struct FaultCase {
  Writer w;
  Fault f;
};

class StoreFaults : public Store, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(StoreFaults, RefuseAndLeaveTheFileAsItWas) {
  const FaultCase& k = GetParam();
  Rec r(4, k.w == Writer::kFB ? 2 : 8);
  std::string path, before, line;
  switch (k.w) {
    case Writer::kAppend:
    case Writer::kSameDay:
      path = kSet12;
      before = rec_bytes(kDay, 1) + rec_bytes(kDay + 86400, 2) +
               (k.w == Writer::kSameDay ? rec_bytes(kDay + 3 * 86400, 3) : "");
      line = "savedate 打开历史文件失败： 600000 " + path;
      break;
    case Writer::kSingleSet:
      r.p2 = 5;
      path = kSet5;
      before = rec_bytes(kDay, 1);
      line = "savedate 初始化文件失败： 600000 " + path;
      break;
    case Writer::kNamed:
      path = "D:\\host\\userdata\\SelfData\\预警价格_A\\HK00700.dat";
      before = rec_bytes(kDay, 1) + rec_bytes(kDay + 86400, 2);
      line = "savedate 打开历史文件失败： 00700 " + path;
      break;
    case Writer::kSaveS:
      path = kSet12;
      before = rec_bytes(kDay, 1) + rec_bytes(kDay + 86400, 2);
      line = "saveS 初始化文件失败： " + path;
      break;
    case Writer::kFB: {
      path = "D:\\host\\userdata\\SelfData\\VORNEX_FB\\SH600000.dat";
      unsigned char b[12];
      encode_fb_state(FbState{r.data[3].time / 86400 * 86400, 2, 5.0f}, b);
      before.assign(reinterpret_cast<char*>(b), 12);
      line = "FB 初始化文件失败： " + path;
      break;
    }
  }
  write(path, before);
  switch (k.f) {
    case Fault::kLocked:
      env.locked.insert(path);
      break;
    case Fault::kBudget0:
      env.write_budget = 0;
      break;
    case Fault::kBudget3:
      env.write_budget = 3;
      break;
    case Fault::kBudget5:
      env.write_budget = 5;
      break;
    case Fault::kBudget5Once:
      env.write_budget = 5;
      env.budget_once = true;
      break;
    case Fault::kBudget11:
      env.write_budget = 11;
      break;
    case Fault::kRename:
      env.fail_rename = true;
      break;
  }
  int rc = 0;
  switch (k.w) {
    case Writer::kAppend:
    case Writer::kSameDay:
    case Writer::kSingleSet:
      rc = savedata_impl(r.get());
      break;
    case Writer::kNamed:
      rc = savedata0(const_cast<char*>("预警价格_A"), kDay + 3 * 86400 + 5, const_cast<char*>("00700"), 7.0f);
      break;
    case Writer::kSaveS:
      rc = saves_impl(r.get());
      break;
    case Writer::kFB:
      rc = fb_impl(r.get());
      break;
  }
  // Faults the write path never meets pass: a lock (an Open that fails) on
  // a file that is only ever replaced through a rename, a budget wider than
  // the write, a rename where the record is appended in place.
  bool budget_short = k.f == Fault::kBudget0 || k.f == Fault::kBudget3 || k.f == Fault::kBudget5 ||
                      k.f == Fault::kBudget5Once ||
                      (k.f == Fault::kBudget11 &&
                       (k.w == Writer::kSameDay || k.w == Writer::kSaveS || k.w == Writer::kFB));
  bool in_place = k.w == Writer::kAppend || k.w == Writer::kNamed;
  if (k.w == Writer::kSameDay)
    budget_short = k.f != Fault::kLocked && k.f != Fault::kRename && k.f != Fault::kBudget11;
  in_place = in_place || k.w == Writer::kSameDay;
  bool must_fail = budget_short || (k.f == Fault::kLocked && in_place) || (k.f == Fault::kRename && !in_place);
  if (!must_fail) {
    EXPECT_NE(rc, -1);
    return;
  }
  EXPECT_EQ(rc, -1);
  if (k.w == Writer::kSameDay && k.f == Fault::kBudget5) {
    // The overwrite stopped inside the value and the disk takes no write to
    // undo it: the size, every earlier record and the last record's day
    // still hold; only that value's first byte changed.
    std::string now = read(path);
    ASSERT_EQ(now.size(), before.size());
    EXPECT_EQ(now.substr(0, now.size() - 4), before.substr(0, before.size() - 4));
  } else {
    EXPECT_EQ(read(path), before);
  }
  // (The log goes through the same write budget, so a spent budget loses
  // the entry as it would on a full disk.)
  if (!budget_short) {
    EXPECT_NE(log().find(line), std::string::npos) << log();
  }
  EXPECT_FALSE(leftover(path));
  if (k.w == Writer::kFB) {
    EXPECT_EQ(r.result[3], -7777);
  }
}

std::vector<FaultCase> all_faults() {
  std::vector<FaultCase> v;
  for (Writer w : {Writer::kAppend, Writer::kSameDay, Writer::kSingleSet, Writer::kNamed, Writer::kSaveS, Writer::kFB})
    for (Fault f : {Fault::kLocked, Fault::kBudget0, Fault::kBudget3, Fault::kBudget5, Fault::kBudget5Once,
                    Fault::kBudget11, Fault::kRename})
      v.push_back({w, f});
  return v;
}

INSTANTIATE_TEST_SUITE_P(All, StoreFaults, ::testing::ValuesIn(all_faults()));

TEST_F(Store, MissingParentFolderRefusesAndCreatesNothing) {
  fs::remove_all(root_ + "/host/userdata/SelfData");
  Rec r(3);
  EXPECT_EQ(savedata_impl(r.get()), -1);
  std::string folder = "D:\\host\\userdata\\SelfData\\DATA12";
  EXPECT_NE(log().find("make_selfdata_fn 建目录路径错误 " + folder), std::string::npos);
  EXPECT_NE(log().find("savedate 初始化文件失败： 600000 " + folder), std::string::npos);
  EXPECT_EQ(saves_impl(r.get()), -1);
  EXPECT_NE(log().find("saveS 初始化文件失败： " + folder), std::string::npos);
  r.ci.data_type = 2;
  EXPECT_EQ(fb_impl(r.get()), -1);
  EXPECT_EQ(savedata0(const_cast<char*>("X"), kDay, const_cast<char*>("600000"), 1), -1);
  EXPECT_EQ(r.result[0], -7777);
  EXPECT_EQ(readdata_impl(r.get()), -1);
  EXPECT_FALSE(fs::exists(root_ + "/host/userdata/SelfData"));
}

TEST_F(Store, NamedSetRefusesNamesThatLeaveTheDataTree) {
  for (const char* folder : {"..\\..\\x", "a\\b", "", "C:x"})
    EXPECT_EQ(savedata0(const_cast<char*>(folder), kDay, const_cast<char*>("600000"), 1), -1) << folder;
  EXPECT_EQ(savedata0(const_cast<char*>("X"), kDay, const_cast<char*>("..\\600000"), 1), -1);
  EXPECT_EQ(savedata0(nullptr, kDay, const_cast<char*>("600000"), 1), -1);
  EXPECT_EQ(std::distance(fs::directory_iterator(root_ + "/host/userdata/SelfData"), fs::directory_iterator()), 0);
}

// Hostile call records: no export reads or writes outside the host's arrays
// (the sanitizers watch every access), and no slot outside [0, count) is
// written.
TEST_F(Store, HostileRecordsStayInsideTheArrays) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  int (*fns[])(tagCALCINFO*) = {savedata_impl, readdata_impl, readfile_impl, saves_impl, fb_impl};
  write("D:\\host\\12.dat", std::string(40, '\x01'));
  int calls = 0;
  for (int count : {0, 1, 2, 7})
    for (int period : {1, 2, 4, 8, 9, 0, 11, -1})
      for (int start : {0, -1, -100, count, count + 5})
        for (float arg : {12.0f, 5.0f, 0.0f, nan, inf, -inf})
          for (bool number : {false, true})
            for (auto fn : fns) {
              Rec r(count, period);
              // stored records to lay onto the bars
              if (calls % 7 == 0) {
                std::string recs;
                for (int i = 0; i < 9; ++i) recs += rec_bytes(kDay + i * 86400, i + 1.0f);
                write(kSet12, recs);
              }
              for (int i = 0; i < count; ++i) {
                r.series[i] = (i % 2) ? arg : 1.0f;
                r.data[i].volume = arg;
                if (calls % 3 == 0) r.data[i].close = arg;
              }
              r.ci.param1_start = start;
              r.one = arg;
              if (number) r.ci.param1 = &r.one;
              if (count == 0 && !number) r.ci.param1 = r.series.get();
              r.p2 = arg;
              r.p3 = arg;
              r.ci.param3 = calls % 2 ? &r.p3 : nullptr;
              fn(r.get());
              ++calls;
            }
  EXPECT_GT(calls, 1000);
}

}  // namespace
}  // namespace vx
