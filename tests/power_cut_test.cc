// Every writing export and import with the power cut at every step of its
// work, losing or zeroing what had not reached the disk: each file it
// changes is then its old content, its new content, or its old content
// plus whole appended records (a tail of zeros, which no reader takes for
// data), and the next call reads and writes it correctly, leaving nothing
// beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "automation/alarm.h"
#include "automation/tests/alert_fixture.h"
#include "blocks/block_file.h"
#include "blocks/blocks.h"
#include "cli/import_block.h"
#include "cli/import_data.h"
#include "customdata/data_file.h"
#include "customdata/store.h"
#include "export/save2mt4.h"
#include "frame/file.h"
#include "frame/testing/fake_env.h"
#include "frame/testing/files.h"
#include "host/call.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

const int32_t kDay = 19724 * 86400;  // 2024-01-02

std::string rec(int32_t day, float v) {
  unsigned char b[kRecordBytes];
  encode_record(DataRecord{day, v}, b);
  return std::string(reinterpret_cast<char*>(b), sizeof b);
}

std::string block(const std::vector<std::string>& codes) {
  std::vector<BlockEntry> e;
  for (const auto& c : codes) e.push_back(make_block_entry(c));
  return encode_block(BLOCK_MAGIC, e);
}

// A call over daily (or tick) bars of days kDay, kDay + 1 day, ..., with
// the series 5, 6, 7, ... as argument 1 and arg2 as argument 2.
th::Call call(int n, int period = period::kDay, float arg2 = 12) {
  std::vector<float> closes, series;
  for (int i = 0; i < n; ++i) {
    closes.push_back(10 + i * 0.5f);
    series.push_back(i + 5.0f);
  }
  th::Call c(th::daily_bars(kDay, closes));
  c.period(period).series(series).arg2(arg2);
  return c;
}

const std::string kSet12 = "D:\\host\\userdata\\SelfData\\DATA12\\SH600000.dat";
const std::string kSet13 = "D:\\host\\userdata\\SelfData\\DATA13\\SH600000.dat";
const std::string kFbState = "D:\\host\\userdata\\SelfData\\VORNEX_FB\\SH600000.dat";
const std::string kBlock1 = "D:\\host\\userdata\\block\\自选股1.BLK";
const std::string kAlerts = "D:\\host\\userdata\\self\\ALERT.DAT";
const std::string kHistory = "D:\\host\\mt4\\SH6000001440.HST";

const std::vector<std::string> kKinds = {"价格预警"};

struct Writer {
  const char* name;
  std::string file;         // the file it changes
  std::optional<std::string> before;  // its content first (none: missing)
  std::function<void()> call;
};

std::vector<Writer> writers() {
  const std::string alerts =
      vxt::alert_file(kKinds, {{"SH600000", kDay + 3600, kKinds[0]}, {"SH600000", kDay + 7200, kKinds[0]}});
  return {
      {"savedata, a new day", kSet12, rec(kDay, 1) + rec(kDay + 86400, 2),
       [] { savedata_impl(call(3).record()); }},
      {"savedata, the same day", kSet12, rec(kDay, 1) + rec(kDay + 2 * 86400, 2),
       [] { savedata_impl(call(3).record()); }},
      {"savedata, a new file", kSet12, std::nullopt, [] { savedata_impl(call(3).record()); }},
      {"saveS", kSet13, rec(kDay, 1), [] { saves_impl(call(4, period::kDay, 13).record()); }},
      {"FB", kFbState, std::nullopt,
       [] { fb_impl(call(4, period::kTick, 1).number(2).record()); }},
      {"save2blk at the end", kBlock1, block({"SZ000001", "SH600001"}),
       [] { save2blk_impl(call(3, period::kDay, 1).number(1).record()); }},
      {"save2blk at the front", kBlock1, block({"SZ000001", "SH600001"}),
       [] { save2blk_impl(call(3, period::kDay, 1).number(1).arg3(1).record()); }},
      {"del2blk", kBlock1, block({"SZ000001", "SH600000", "SH600001"}),
       [] { del2blk_impl(call(3, period::kDay, 1).number(1).record()); }},
      {"ClearAlarm", kAlerts, alerts, [] { ClearAlarm_impl(call(1).record()); }},
      {"Save2Mt4", kHistory, std::string(300, 'h'), [] { save2mt4_impl(call(5).record()); }},
      {"import data, merged", kSet12, rec(kDay, 1) + rec(kDay + 86400, 2),
       [] {
         cli::import_data(cli::DataImport{12, "600000", false, true},
                          {{kDay + 86400, 7, 1}, {kDay + 5 * 86400, 8, 2}});
       }},
      {"import block", kBlock1, block({"SZ000001"}),
       [] { cli::import_block(cli::BlockImport{"1", false}, {{"SH600002", 0, 1}, {"HK00700", 0, 2}}); }},
  };
}

class PowerCut : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::absolute("power_cut_root").string();
    env.fs_root = root_;
    env.ini["路径"]["MT4_PATH"] = "D:\\host\\mt4\\";
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string real(const std::string& d_path) { return env.real_path(d_path.c_str()); }
  std::optional<std::string> read(const std::string& d_path) { return testing::read_bytes(real(d_path)); }
  std::string folder_of(const std::string& d_path) { return real(d_path.substr(0, d_path.rfind('\\'))); }

  // A host folder with its data, block, alert and history folders, and the
  // writer's file as it is before the call.
  void lay_out(const Writer& w) {
    fs::remove_all(root_);
    for (const char* d : {"/host/userdata/SelfData/DATA12", "/host/userdata/SelfData/DATA13",
                          "/host/userdata/SelfData/VORNEX_FB", "/host/userdata/block", "/host/userdata/self",
                          "/host/mt4"})
      fs::create_directories(root_ + d);
    if (w.before) ASSERT_TRUE(testing::write_bytes(real(w.file), *w.before));
  }

  FakeEnv env;
  std::string root_;
};

// What a reader takes from a file: a data or block file without the tail
// an unfinished append leaves.
std::optional<std::string> as_read(const std::string& file, const std::optional<std::string>& bytes) {
  if (!bytes) return bytes;
  if (file == kBlock1) return bytes->substr(0, records_end(bytes->data(), bytes->size(), kBlockHeaderSize, kBlockEntrySize));
  if (file == kSet12 || file == kSet13) return bytes->substr(0, records_end(bytes->data(), bytes->size(), 0, kRecordBytes));
  return bytes;
}

TEST_F(PowerCut, EveryFileIsOldNewOrOldPlusWholeRecordsAndTheNextCallMendsIt) {
  for (const Writer& w : writers()) {
    // The run without a cut: the new content, and how many steps it takes.
    lay_out(w);
    env.steps = 0;
    w.call();
    const int steps = env.steps;
    const std::optional<std::string> want = read(w.file);
    ASSERT_TRUE(want.has_value()) << w.name;
    ASSERT_NE(want, w.before) << w.name << ": the call changed nothing";
    ASSERT_GT(steps, 0) << w.name;

    for (FakeEnv::Loss how : {FakeEnv::Loss::kLost, FakeEnv::Loss::kZeroed})
      for (int cut = 0; cut <= steps; ++cut) {
        const std::string at = std::string(w.name) + ", cut after " + std::to_string(cut) + " of " +
                               std::to_string(steps) + (how == FakeEnv::Loss::kLost ? " steps, lost" : " steps, zeroed");
        lay_out(w);
        env.cut_after = cut;
        w.call();
        env.restore_power(how);
        const std::optional<std::string> after = read(w.file);
        const std::optional<std::string> seen = as_read(w.file, after);
        // Old or new as every reader sees it; a file made by the call may
        // also be missing still. Only an append's file may carry a tail.
        EXPECT_TRUE(seen == w.before || seen == want || (!w.before && !after)) << at;
        if (after && seen != after)
          EXPECT_EQ(after->find_first_not_of('\0', seen->size()), std::string::npos) << at;

        w.call();
        EXPECT_EQ(read(w.file), want) << at << ": the next call";
        EXPECT_EQ(testing::temp_files_in(folder_of(w.file)), "") << at;
      }
  }
}

}  // namespace
}  // namespace vx
