// Many writers at once on the same files, as two copies of the host (or a
// chart and a screening run) make them: processes and threads calling
// every writing export on one file per export, with a reader beside them.
// Every write that reported success is in its file exactly once, no file
// is torn, no temporary file is left behind, and every refusal is a -1
// with its log line.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <thread>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "automation/tests/alert_fixture.h"
#include "blocks/block_file.h"
#include "customdata/data_file.h"
#include "export/hst_file.h"
#include "frame/env.h"
#include "frame/file.h"
#include "frame/paths.h"
#include "frame/testing/files.h"
#include "host/call.h"
#include "host/testing/test_folder.h"
#include "host/plugin.h"
#include "tests/helper_process.h"
#include "tests/stress_plan.h"

namespace {

using stress::Job;

// An alert file of one kind and ten alerts of 600000, and its head alone
// (what ClearAlarm leaves).
const std::vector<std::string> kKinds = {"价格预警"};
std::string alert_head() { return vxt::alert_head(kKinds, 1); }
std::string alert_records() {
  std::vector<vxt::AlertRec> recs;
  for (int i = 0; i < 10; ++i) recs.push_back({"SH600000", stress::kFirstDay + 9 * 3600 + 60 * i, kKinds[0]});
  return vxt::alert_file(kKinds, recs).substr(alert_head().size());
}

std::vector<std::string> read_lines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// Starts stress_worker.exe from the test's folder with args; null when it
// cannot be started.
HANDLE start(const std::string& args) { return helper::start("stress_worker.exe", args); }

class Stress : public th::HostTest {
 protected:
  void SetUp() override {
    th::HostTest::SetUp();
    for (const char* d : {"userdata\\block", "userdata\\SelfData", "userdata\\self", "mt4"})
      th::make_dirs(d);
    th::write_ini("[路径]\r\nMT4_PATH=" + th::exe_folder() + "mt4\\\r\n");
    th::write_file("alert-head.bin", alert_head());
    th::write_file("userdata\\self\\ALERT.DAT", alert_head() + alert_records());
  }

  // Lists every code of the removal job in block 3, as the host would.
  void fill_block_3(int procs, int threads) {
    std::vector<vx::BlockEntry> entries;
    for (int p = 0; p < procs; ++p)
      for (int t = 0; t < threads; ++t)
        for (int c = 0; c < stress::kCallsPerThread; ++c)
          entries.push_back(vx::make_block_entry(vx::block_form_code(
              stress::turn_code({p, t, c}).c_str())));
    th::write_file("userdata\\block\\自选股3.BLK", vx::encode_block(vx::BLOCK_MAGIC, entries));
  }

  // Runs procs writer processes of threads threads per job and one reader
  // process, all started at one moment; returns the outcome lines.
  void run(int procs, int threads) {
    fill_block_3(procs, threads);
    std::string tag = "Local\\vx-stress-" + std::to_string(GetCurrentProcessId()) + "-" +
                      std::to_string(procs);
    HANDLE ready = CreateSemaphoreA(nullptr, 0, 64, (tag + ".ready").c_str());
    HANDLE go = CreateEventA(nullptr, TRUE, FALSE, (tag + ".go").c_str());
    HANDLE stop = CreateEventA(nullptr, TRUE, FALSE, (tag + ".stop").c_str());
    ASSERT_TRUE(ready && go && stop);
    std::vector<HANDLE> writers;
    for (int p = 0; p < procs; ++p) {
      HANDLE h = start("write " + std::to_string(p) + " " + std::to_string(threads) + " " + tag +
                       " writer-" + std::to_string(p) + ".out");
      ASSERT_NE(h, nullptr);
      writers.push_back(h);
    }
    HANDLE reader = start("read " + tag + " reader.out");
    ASSERT_NE(reader, nullptr);
    for (int i = 0; i < procs + 1; ++i)
      ASSERT_EQ(WaitForSingleObject(ready, 60000), WAIT_OBJECT_0) << "a worker never got ready";
    SetEvent(go);
    for (HANDLE h : writers) {
      ASSERT_EQ(WaitForSingleObject(h, 120000), WAIT_OBJECT_0) << "a writer did not finish";
      DWORD rc = 1;
      GetExitCodeProcess(h, &rc);
      EXPECT_EQ(rc, 0u);
      CloseHandle(h);
    }
    SetEvent(stop);
    ASSERT_EQ(WaitForSingleObject(reader, 60000), WAIT_OBJECT_0);
    DWORD rc = 1;
    GetExitCodeProcess(reader, &rc);
    EXPECT_EQ(rc, 0u);
    CloseHandle(reader);
    for (HANDLE h : {ready, go, stop}) CloseHandle(h);

    for (int p = 0; p < procs; ++p) {
      std::vector<std::string> lines = read_lines("writer-" + std::to_string(p) + ".out");
      EXPECT_EQ(lines.size(), sizeof stress::kJobs / sizeof stress::kJobs[0] *
                                  static_cast<size_t>(threads) * stress::kCallsPerThread);
      for (const auto& l : lines) {
        stress::Outcome o;
        ASSERT_TRUE(stress::parse_outcome(l, &o)) << l;
        (o.ok ? ok_[o.job] : refused_[o.job]).insert(o.id);
      }
    }
    std::vector<std::string> seen = read_lines("reader.out");
    ASSERT_FALSE(seen.empty());
    EXPECT_THAT(seen.back(), ::testing::StartsWith("rounds "));
    for (const auto& l : seen) EXPECT_THAT(l, ::testing::Not(::testing::StartsWith("bad"))) << l;
  }

  std::multiset<std::string> block_codes(int n) {
    auto bytes = th::read_file("userdata\\block\\自选股" + std::to_string(n) + ".BLK");
    std::multiset<std::string> codes;
    if (!bytes) return codes;
    vx::BlockFile b = vx::parse_block(bytes->data(), bytes->size());
    EXPECT_EQ(b.tail_bytes, 0u) << "block " << n;
    for (const auto& e : b.entries) codes.insert(vx::block_entry_text(e));
    return codes;
  }
  std::multiset<std::string> codes_of(const std::set<int>& ids) {
    std::multiset<std::string> codes;
    for (int id : ids) {
      int i = id - 1;
      stress::Turn t{i / 10000, i / 100 % 100, i % 100};
      codes.insert(vx::block_form_code(stress::turn_code(t).c_str()));
    }
    return codes;
  }
  std::vector<vx::DataRecord> records(const char* set) {
    auto bytes = th::read_file(std::string("userdata\\SelfData\\") + set + "\\SH600000.dat");
    if (!bytes) return {};
    EXPECT_EQ(bytes->size() % vx::kRecordBytes, 0u) << set;
    return vx::decode_records(bytes->data(), bytes->size(), 1u << 20);
  }
  float fb(const char* code) {
    th::Plugin dll(th::vornex_path());
    th::Call c(stress::tick_bars());
    c.code(code).period(period::kTick).number(1).arg2(1);
    EXPECT_EQ(dll.call("_FB@4", c.record()), stress::kTickBars - 1);
    return c.result().back();
  }

  void check_files(int procs, int threads) {
    size_t turns = static_cast<size_t>(procs) * threads * stress::kCallsPerThread;
    for (Job j : stress::kJobs)
      EXPECT_EQ(ok_[j].size() + refused_[j].size(), turns) << stress::job_name(j);

    // Blocks: every code added is there once; every code removed is gone.
    EXPECT_EQ(block_codes(1), codes_of(ok_[Job::kBlockEnd]));
    EXPECT_EQ(block_codes(2), codes_of(ok_[Job::kBlockFront]));
    std::set<int> all;
    for (int p = 0; p < procs; ++p)
      for (int t = 0; t < threads; ++t)
        for (int c = 0; c < stress::kCallsPerThread; ++c) all.insert(stress::turn_id({p, t, c}));
    std::set<int> kept;
    for (int id : all)
      if (!ok_[Job::kBlockRemove].count(id)) kept.insert(id);
    EXPECT_EQ(block_codes(3), codes_of(kept));

    // Custom data: one record per day stored, with its turn's value.
    std::multiset<std::pair<int32_t, float>> want, have;
    for (int id : ok_[Job::kDataDays]) {
      int i = id - 1;
      stress::Turn t{i / 10000, i / 100 % 100, i % 100};
      want.insert({stress::turn_day(t), static_cast<float>(id)});
    }
    for (const auto& r : records("DATA12")) have.insert({r.day, r.value});
    EXPECT_EQ(have, want);
    std::vector<vx::DataRecord> same = records("DATA14");
    ASSERT_EQ(same.size(), 1u);
    EXPECT_EQ(same[0].day, stress::kFirstDay);
    EXPECT_EQ(ok_[Job::kDataSameDay].count(static_cast<int>(same[0].value)), 1u);
    std::vector<vx::DataRecord> series = records("DATA13");
    ASSERT_EQ(series.size(), 10u);
    for (const auto& r : series) EXPECT_EQ(r.value, series[0].value);
    EXPECT_EQ(ok_[Job::kSaveS].count(static_cast<int>(series[0].value)), 1u);

    // FB carried on by many callers sums every bar once.
    EXPECT_EQ(fb("600000"), fb("600001"));

    // The alert file keeps its head; the history file is one call's whole.
    EXPECT_EQ(th::read_file("userdata\\self\\ALERT.DAT"), alert_head());
    auto hst = th::read_file("mt4\\SH6000001440.HST");
    ASSERT_TRUE(hst.has_value());
    vx::HstFile f;
    ASSERT_TRUE(vx::decode_hst(hst->data(), hst->size(), &f));
    ASSERT_EQ(f.records.size(), 6u);
    EXPECT_EQ(f.trailing_bytes, 0u);
    EXPECT_EQ(ok_[Job::kSave2Mt4].count(static_cast<int>(f.records[0].close)), 1u);

    for (const char* d : {"userdata\\block", "userdata\\SelfData\\DATA12", "userdata\\SelfData\\DATA13",
                          "userdata\\SelfData\\DATA14", "userdata\\SelfData\\VORNEX_FB",
                          "userdata\\self", "mt4"})
      EXPECT_EQ(vx::testing::temp_files_in(d), "") << d;

    // Every refusal is one log line saying the file was held too long. The
    // alert clearing writes its two progress notes on every call, and the
    // reader's counts log a block not made yet.
    size_t refusals = 0;
    for (Job j : stress::kJobs) refusals += refused_[j].size();
    size_t busy = 0;
    for (const auto& e : th::log_entries()) {
      if (e == "清除历史告警" || e == "预警类型个数 1") continue;
      if (e.rfind("Sknumber_in_block 打开文件", 0) == 0) continue;
      EXPECT_THAT(e, ::testing::HasSubstr("等待超时"));
      ++busy;
    }
    EXPECT_EQ(busy, refusals);
    std::printf("refused calls: %zu of %zu\n", refusals, turns * 9);
  }

  std::map<Job, std::set<int>> ok_, refused_;
};

TEST_F(Stress, FourProcessesOfFourThreadsLoseNothing) {
  run(4, 4);
  check_files(4, 4);
}

TEST_F(Stress, SixteenThreadsOfOneProcessLoseNothing) {
  run(1, 16);
  check_files(1, 16);
}

// A writer that cannot have its file's lock in time (another writer keeps
// it: here a thread of the test holds every lock) writes nothing, returns -1
// and logs its open-failure line saying so; a lock whose holder ended
// without letting go is taken over at once.
class Lock : public th::HostTest {
 protected:
  void SetUp() override {
    th::HostTest::SetUp();
    for (const char* d : {"userdata\\block", "userdata\\SelfData\\DATA12", "userdata\\SelfData\\DATA13",
                          "userdata\\SelfData\\VORNEX_FB", "userdata\\self", "mt4"})
      th::make_dirs(d);
    th::write_ini("[路径]\r\nMT4_PATH=" + th::exe_folder() + "mt4\\\r\n");
  }
  th::Plugin dll{th::vornex_path()};
};

struct Writer {
  const char* fn;
  const char* rel;      // the file it changes
  std::string line;     // its open-failure line, before the path
  std::string after;    // what follows the path in that line
  int data_type;
  std::vector<float> series;
  float arg2, arg3;
};

TEST_F(Lock, HeldLockRefusesEveryWriterAndChangesNothing) {
  const std::string blk = "userdata\\block\\自选股1.BLK";
  const std::vector<Writer> writers = {
      {"_savedata@4", "userdata\\SelfData\\DATA12\\SH600000.dat", "savedate 打开历史文件失败： 600000 ", "",
       period::kDay, {}, 12, 0},
      {"_saveS@4", "userdata\\SelfData\\DATA13\\SH600000.dat", "saveS 初始化文件失败： ", "", period::kDay,
       {1, 2, 3}, 13, 0},
      {"_FB@4", "userdata\\SelfData\\VORNEX_FB\\SH600000.dat", "FB 初始化文件失败： ", "", period::kTick, {},
       1, 0},
      {"_save2blk@4", blk.c_str(), "", " SH600000 save2blk 打开失败:", period::kDay, {}, 1, 1},
      {"_del2blk@4", blk.c_str(), "", " SH600000  -NG 打开板块失败", period::kDay, {}, 1, 0},
      {"_ClearAlarm@4", "userdata\\self\\ALERT.DAT", "almtime 不能打开告警文件 ", "", period::kDay, {}, 0, 0},
      {"_Save2Mt4@4", "mt4\\SH6000001440.HST", "Save2Mt4 写文件失败 ", "", period::kDay, {}, 0, 0},
  };
  // Every file exists with bytes no writer would leave.
  for (const Writer& w : writers) th::write_file(w.rel, std::string("\xA5\x00\x51\xFF", 4) + "SH600000" + std::string(4, '\0'));
  std::vector<std::string> before;
  for (const Writer& w : writers) before.push_back(*th::read_file(w.rel));

  HANDLE held = CreateEventA(nullptr, TRUE, FALSE, nullptr), done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::thread holder([&] {
    std::vector<std::unique_ptr<vx::EnvLock>> locks;
    for (const Writer& w : writers)
      locks.push_back(vx::Env::Default()->LockFile(th::host_path(w.rel).c_str(), 0));
    for (const auto& l : locks) EXPECT_NE(l, nullptr);
    SetEvent(held);
    WaitForSingleObject(done, 60000);
  });
  ASSERT_EQ(WaitForSingleObject(held, 10000), WAIT_OBJECT_0);
  th::clear_log();
  // All at once: each waits its bound, then gives up.
  std::vector<int> rc(writers.size(), 0);
  std::vector<std::thread> callers;
  for (size_t i = 0; i < writers.size(); ++i)
    callers.emplace_back([&, i] {
      const Writer& w = writers[i];
      th::Call c(w.data_type == period::kTick ? th::spaced_bars(stress::kFirstDay, 3, {10, 11, 12})
                                             : th::daily_bars(stress::kFirstDay, {10, 11, 12}));
      c.period(w.data_type);
      if (w.series.empty()) c.number(1); else c.series(w.series);
      c.arg2(w.arg2);
      if (w.arg3) c.arg3(w.arg3);
      rc[i] = dll.call(w.fn, c.record());
    });
  for (auto& t : callers) t.join();
  SetEvent(done);
  holder.join();
  CloseHandle(held);
  CloseHandle(done);

  std::vector<std::string> want;
  for (size_t i = 0; i < writers.size(); ++i) {
    const Writer& w = writers[i];
    EXPECT_EQ(rc[i], -1) << w.fn;
    EXPECT_EQ(*th::read_file(w.rel), before[i]) << w.fn;
    want.push_back(w.line + vx::busy_text(th::host_path(w.rel).c_str()) + w.after);
  }
  want.push_back("清除历史告警");  // written before the alert file is looked at
  std::vector<std::string> got = th::log_entries();
  EXPECT_THAT(got, ::testing::UnorderedElementsAreArray(want));
}

// Writers killed in the middle of a rewrite (TerminateProcess while they
// hold the block's lock, their new content written beside the block and
// not yet renamed) leave their temporary files; the next write of any block
// in that folder removes them, takes over the dead writer's lock, and
// finds every block as it was.
TEST_F(Lock, WritersKilledMidRewriteLeaveNothingAfterTheNextWrite) {
  const std::string before = vx::encode_block(
      vx::BLOCK_MAGIC, {vx::make_block_entry("SZ000001"), vx::make_block_entry("SH600001")});
  std::vector<HANDLE> workers, stalled;
  for (int b = 1; b <= 3; ++b) {
    th::write_file("userdata\\block\\自选股" + std::to_string(b) + ".BLK", before);
    std::string tag = "Local\\vx-stall-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(b);
    stalled.push_back(CreateEventA(nullptr, TRUE, FALSE, tag.c_str()));
    workers.push_back(start("stall " + std::to_string(b) + " " + tag));
    ASSERT_NE(workers.back(), nullptr);
  }
  for (HANDLE e : stalled) ASSERT_EQ(WaitForSingleObject(e, 30000), WAIT_OBJECT_0) << "a writer never stalled";
  EXPECT_NE(vx::testing::temp_files_in("userdata\\block"), "");  // three, one per writer
  for (HANDLE w : workers) {
    TerminateProcess(w, 9);
    WaitForSingleObject(w, 10000);
    CloseHandle(w);
  }
  for (HANDLE e : stalled) CloseHandle(e);
  for (int b = 1; b <= 3; ++b)
    EXPECT_EQ(th::read_file("userdata\\block\\自选股" + std::to_string(b) + ".BLK"), before) << b;

  th::Call c(th::daily_bars(stress::kFirstDay, {10, 11, 12}));
  c.number(1).arg2(1).arg3(1);
  EXPECT_EQ(dll.call("_save2blk@4", c.record()), 2);
  EXPECT_EQ(c.result()[2], 3);
  EXPECT_EQ(vx::testing::temp_files_in("userdata\\block"), "");
  EXPECT_EQ(th::log_entries(), std::vector<std::string>{});
}

// One file reached by two spellings of its folder, the long name and the
// short (8.3) one, takes one lock: the two writers take turns.
TEST_F(Lock, TwoSpellingsOfOneFolderTakeOneLock) {
  th::make_dirs("Folder Of A Long Name");
  const std::string long_folder = th::exe_folder() + "Folder Of A Long Name";
  char short_folder[MAX_PATH];
  DWORD n = GetShortPathNameA(long_folder.c_str(), short_folder, MAX_PATH);
  ASSERT_GT(n, 0u);
  ASSERT_LT(n, static_cast<DWORD>(MAX_PATH));
  const std::string spelled_long = long_folder + "\\a.dat", spelled_short = std::string(short_folder) + "\\a.dat";
  ASSERT_NE(spelled_long, spelled_short);
  HANDLE held = CreateEventA(nullptr, TRUE, FALSE, nullptr), done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::thread holder([&] {
    std::unique_ptr<vx::EnvLock> l = vx::Env::Default()->LockFile(spelled_long.c_str(), 0);
    EXPECT_NE(l, nullptr);
    SetEvent(held);
    WaitForSingleObject(done, 30000);
  });
  ASSERT_EQ(WaitForSingleObject(held, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(vx::Env::Default()->LockFile(spelled_short.c_str(), 0), nullptr) << spelled_short;
  SetEvent(done);
  holder.join();
  EXPECT_NE(vx::Env::Default()->LockFile(spelled_short.c_str(), 0), nullptr);
  CloseHandle(held);
  CloseHandle(done);
}

TEST_F(Lock, LockOfAWriterThatEndedIsTakenOver) {
  std::string path = th::host_path("userdata\\block\\自选股1.BLK");
  std::thread gone([&] {
    // Taken and never let go: the thread ends holding it.
    ASSERT_NE(vx::Env::Default()->LockFile(path.c_str(), 0).release(), nullptr);
  });
  gone.join();
  th::Call c(th::daily_bars(stress::kFirstDay, {10, 11, 12}));
  c.number(1).arg2(1);
  EXPECT_EQ(dll.call("_save2blk@4", c.record()), 2);
  EXPECT_EQ(c.result()[2], 1);
  EXPECT_EQ(th::log_entries(), std::vector<std::string>{});
}

}  // namespace
