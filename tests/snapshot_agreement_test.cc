// Kept copies answer as reading the file at each call would: every export
// that keeps its file (the custom data readers too, over more files than
// the copies' bound holds) is swept over the benchmarks' files with the copies in
// use and with every call reading its file, and both sweeps give the same
// results, return values and log. So do a file over the copies' bound (read
// for each call, never kept) and a file whose reading stops part-way (each
// call answers from what arrived, as from a file of just those bytes).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "automation/alarm.h"
#include "blocks/block_file.h"
#include "blocks/blocks.h"
#include "customdata/store.h"
#include "frame/snapshot.h"
#include "frame/stkinfo.h"
#include "frame/testing/fake_env.h"
#include "frame/testing/files.h"
#include "host/call.h"
#include "tests/sweep_data.h"
#include "trading/deal.h"
#include "trading/trading.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

struct Case {
  const char* name;
  int (*fn)(tagCALCINFO*);
  std::function<th::Call(int)> call;  // the call for the i-th security
  int step;                           // every step-th security of the sweep
  int rounds = 1;                     // sweeps one after the other
  const char* file = nullptr;         // the file it reads, for the checks over the bound and read short
  double cut = 0;                     // where a reading of it stops short, as a share of its size
};

// The test's environment, with two faults of its own, each for one file (a
// path as the code names it): the file shown larger than the kept copies'
// bound, and its reads stopping at an offset (as when the disk fails there).
class SweepEnv : public FakeEnv {
 public:
  std::string over_path;
  std::string short_path;
  int64_t short_at = 0;

  FileInfo Attributes(const char* path) override {
    FileInfo info = FakeEnv::Attributes(path);
    if (over_path == path && info.exists) info.size = kSnapshotMemoryCap + 1;
    return info;
  }
  std::unique_ptr<EnvFile> OpenFile(const char* path, FileMode mode, OpenError* why) override {
    std::unique_ptr<EnvFile> f = FakeEnv::OpenFile(path, mode, why);
    if (!f || short_path != path) return f;
    return std::unique_ptr<EnvFile>(new ShortFile(std::move(f), short_at));
  }

 private:
  class ShortFile : public EnvFile {
   public:
    ShortFile(std::unique_ptr<EnvFile> f, int64_t end) : f_(std::move(f)), end_(end) {}
    size_t ReadAt(int64_t offset, void* data, size_t n) override {
      if (offset >= end_) return 0;
      if (static_cast<int64_t>(n) > end_ - offset) n = static_cast<size_t>(end_ - offset);
      return f_->ReadAt(offset, data, n);
    }
    size_t WriteAt(int64_t offset, const void* data, size_t n) override { return f_->WriteAt(offset, data, n); }
    int64_t Size() override { return f_->Size(); }
    bool Truncate(int64_t size) override { return f_->Truncate(size); }
    bool Flush() override { return f_->Flush(); }
    bool Close() override { return f_->Close(); }

   private:
    std::unique_ptr<EnvFile> f_;
    int64_t end_;
  };
};


struct Sweep {
  std::vector<int> returns;
  std::vector<std::vector<float>> results;
  std::string log;
};

const char kStkInfoSh[] = "D:\\host\\data\\SH\\STKINFO70.DAT";
const char kStkInfoSz[] = "D:\\host\\data\\SZ\\STKINFO60.DAT";
const char kAlert[] = "D:\\host\\userdata\\self\\ALERT.DAT";
const char kAccount[] = "D:\\host\\USERDATA\\SELF\\账户1.inv";
const char kTradeLog[] = "D:\\host\\1.dat";
const char kBlock[] = "D:\\host\\userdata\\block\\自选股1.BLK";

class Agreement : public ::testing::Test {
 protected:
  void SetUp() override {
    // In the test's own working folder: a fixed name under the shared
    // temporary folder is also another build's, whose run would remove or
    // change the files under this one.
    root_ = fs::absolute("snapshot_agreement_root").string();
    fs::remove_all(root_);
    env.fs_root = root_;
    put(kStkInfoSh, th::sweep_stkinfo(17574, 320, 6000, 600000));
    put(kStkInfoSz, th::sweep_stkinfo(11259470, 273, 6000, 0));
    put(kAlert, th::sweep_alert_file(first_bar_));
    put(kAccount, th::sweep_account_file(first_day_));
    put(kTradeLog, th::sweep_trade_log(first_day_));
    std::vector<BlockEntry> block;
    for (int i = 0; i < th::kSweepSecurities; ++i)
      block.push_back(make_block_entry("SH" + th::sweep_code(i)));
    put(kBlock, encode_block(BLOCK_MAGIC, block));
    // Written well before the sweeps: the copies are trusted at once.
    env.now = std::time(nullptr) + 10;
  }
  void TearDown() override {
    set_file_snapshots_enabled(true);
    fs::remove_all(root_);
  }

  void put(const char* path, const std::string& bytes) {
    fs::create_directories(fs::path(env.real_path(path)).parent_path());
    ASSERT_TRUE(testing::write_bytes(env.real_path(path), bytes));
  }

  Sweep sweep(const Case& c, bool kept) {
    set_file_snapshots_enabled(kept);
    drop_all_file_snapshots();
    std::remove("VORNEX.log");
    Sweep s;
    for (int r = 0; r < c.rounds; ++r) {
      for (int i = 0; i < th::kSweepSecurities; i += c.step) {
        th::Call call = c.call(i);
        s.returns.push_back(c.fn(call.record()));
        s.results.push_back(call.result());
      }
    }
    s.log = testing::log_file_text();
    return s;
  }

  // Both sweeps of each case agree.
  void agree(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      const Sweep read = sweep(c, false);
      const Sweep kept = sweep(c, true);
      EXPECT_GT(file_snapshot_memory(), 0u) << c.name << ": no copy was kept";
      EXPECT_EQ(kept.returns, read.returns) << c.name;
      EXPECT_EQ(kept.results, read.results) << c.name;
      EXPECT_EQ(kept.log, read.log) << c.name;
      // The sweep did real work.
      EXPECT_NE(std::count(read.returns.begin(), read.returns.end(), -1),
                static_cast<long>(read.returns.size()))
          << c.name;
      if (c.file) bound_and_short_read(c);
    }
  }

  static void same(const Sweep& a, const Sweep& b, const std::string& what) {
    EXPECT_EQ(a.returns, b.returns) << what;
    EXPECT_EQ(a.results, b.results) << what;
    EXPECT_EQ(a.log, b.log) << what;
  }

  // The case's file over the bound, and read short, against the sweep with
  // copies kept, over every twentieth security of the case's sweep (each call
  // reads the whole file).
  void bound_and_short_read(Case c) {
    c.step *= 20;
    const Sweep kept = sweep(c, true);
    // Over the bound: every call reads the file, and nothing is kept.
    env.over_path = c.file;
    const Sweep over = sweep(c, true);
    env.over_path.clear();
    EXPECT_EQ(file_snapshot_memory(), 0u) << c.name << ", over the bound";
    same(over, kept, std::string(c.name) + ", over the bound");

    // A reading that stops part-way answers as a file of what arrived.
    const std::string whole = testing::read_bytes(env.real_path(c.file)).value_or("");
    const size_t at = static_cast<size_t>(static_cast<double>(whole.size()) * c.cut);
    env.short_path = c.file;
    env.short_at = static_cast<int64_t>(at);
    const Sweep cut_short = sweep(c, true);
    env.short_path.clear();
    EXPECT_EQ(file_snapshot_memory(), 0u) << c.name << ", read short";
    put(c.file, whole.substr(0, at));
    const Sweep shorter = sweep(c, true);
    put(c.file, whole);
    same(cut_short, shorter, std::string(c.name) + ", read short");
    EXPECT_NE(shorter.results, kept.results) << c.name << ": the cut changed nothing";
  }

  SweepEnv env;
  std::string root_;
  const int64_t first_day_ = th::utc(2024, 1, 2);
  const int32_t first_bar_ = static_cast<int32_t>(th::utc(2024, 1, 2, 9, 30));
};

TEST_F(Agreement, KeptCopiesAnswerAsReadingTheFileAtEachCall) {
  const std::vector<float> days(th::kSweepDays, 10.0f), minutes(240, 10.0f);
  const int64_t last_entry_day = first_day_ + 86400LL * 239;
  const std::vector<Case> cases = {
      {"LableGet SH (STKINFO70)", LableGet_impl,
       [&](int i) { return th::Call(th::daily_bars(first_day_, {1})).code(th::sweep_code(i * 6 / 5)); }, 1,
       1, kStkInfoSh, 0.5},
      {"LableGet SZ (STKINFO60)", LableGet_impl,
       [&](int i) {
         char code[8];
         std::snprintf(code, sizeof code, "%06d", i * 6 / 5 + 3);  // some past the file's codes
         return th::Call(th::daily_bars(first_day_, {1})).code(code);
       },
       1, 1, kStkInfoSz, 0.95},
      {"almtime", almtime_impl,
       [&](int i) {
         return th::Call(th::spaced_bars(first_bar_, 60, minutes)).code(th::sweep_code(i)).period(1);
       },
       1, 1, kAlert, 0.5},
      {"Trade", Trade_impl,
       [&](int i) {
         return th::Call(th::daily_bars(first_day_, days)).code(th::sweep_code(i)).number(1).arg2(i % 4 + 1);
       },
       1, 1, kAccount, 0.5},
      {"TradeTime", TradeTime_impl,
       [&](int i) {
         return th::Call(th::spaced_bars(last_entry_day + 9 * 3600 + 1800, 60, minutes))
             .code(th::sweep_code(i))
             .period(1)
             .series(minutes, 0)
             .arg2(1);
       },
       1, 1, kAccount, 0.5},
      {"Deal", Deal_impl,
       [&](int i) {
         return th::Call(th::daily_bars(first_day_, days)).code(th::sweep_code(i)).start(0).arg2(1).arg3(i % 2);
       },
       7, 1, kTradeLog, 0.5},
      {"bknumb", bknumb_impl,
       [&](int i) { return th::Call(th::daily_bars(first_day_, {1})).code(th::sweep_code(i)).number(1); }, 1,
       1, kBlock, 0.5},
  };
  agree(cases);
}

// The custom data sweeps of the benchmarks: data files that all fit under
// the bound, and more than it holds (three rounds, so the sweep is timed
// with some copies kept and the rest read at the call), and the numbered
// file readfile reads for every security.
TEST_F(Agreement, KeptDataFilesAnswerAsReadingThemAtEachCall) {
  for (int i = 0; i < th::kSweepSecurities; ++i) {
    const std::string code = th::sweep_code(i);
    if (i % 5 == 0)
      put(("D:\\host\\userdata\\SelfData\\DATA12\\SH" + code + ".dat").c_str(),
          th::sweep_data_file(1000, first_day_, i));
    if (i % 2 == 0)
      put(("D:\\host\\userdata\\SelfData\\DATA14\\SH" + code + ".dat").c_str(),
          th::sweep_data_file(3999, first_day_, i));
    if (i % 50 == 0)
      put(("D:\\host\\userdata\\SelfData\\DATA13\\SH" + code + ".dat").c_str(),
          th::sweep_data_file(4000, first_day_, i));
  }
  put("D:\\host\\5.dat", th::sweep_numbered_file());
  const std::vector<float> days(th::kSweepDays, 10.0f), minutes(240, 10.0f);
  auto readdata = [&](int set, int k) {
    return [=, &days](int i) {
      th::Call c(th::daily_bars(first_day_, days));
      c.code(th::sweep_code(i)).series(std::vector<float>(days.size(), 0), i % 7 == 1 ? 40 : 0).arg2(set);
      if (k) c.arg3(k);
      return c;
    };
  };
  const std::vector<Case> cases = {
      {"readdata, 1,000-record files", readdata_impl, readdata(12, 0), 5, 3},
      {"readdata, 1,000-record files, last 30 bars", readdata_impl, readdata(12, 30), 5},
      {"readdata, 3,999-record files, more than the bound holds", readdata_impl, readdata(14, 0), 2, 3},
      {"readdata, 4,000-record files (each call logs)", readdata_impl, readdata(13, 0), 50, 2},
      {"readdata, 1,000-record files, minute bars", readdata_impl,
       [&](int i) {
         return th::Call(th::spaced_bars(first_bar_, 60, minutes))
             .code(th::sweep_code(i))
             .period(1)
             .series(minutes, 0)
             .arg2(12);
       },
       5},
      {"readfile, 4,000 floats", readfile_impl,
       [&](int i) { return th::Call(th::daily_bars(first_day_, days)).code(th::sweep_code(i)).number(5); }, 1,
       1, "D:\\host\\5.dat", 0.5},
  };
  agree(cases);
}

}  // namespace
}  // namespace vx
