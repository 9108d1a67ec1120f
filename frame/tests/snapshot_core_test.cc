// File snapshots: kept while the attributes hold, every kind of edit seen
// at the next call, the 2-second rule, this process's writers dropping
// their copies, the memory bound, files that cannot be read whole, and
// threads reading while another replaces the file.
#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <functional>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "frame/file.h"
#include "frame/snapshot.h"
#include "frame/testing/fake_env.h"
#include "frame/testing/files.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

const char kPath[] = "D:\\s\\a.dat";

std::atomic<int> g_reads{0};
size_t g_extra = 0;  // the memory each new snapshot claims beyond its bytes

struct TestSnapshot : FileSnapshot {
  size_t extra = 0;
  size_t extra_memory() const override { return extra; }
};

const SnapshotReader kReader = {
    "test",
    [](const char* path, std::string* bytes) {
      ++g_reads;
      return read_file_for_snapshot(path, "rb", bytes);
    },
    [](const std::string&) -> std::shared_ptr<FileSnapshot> {
      auto s = std::make_shared<TestSnapshot>();
      s->extra = g_extra;
      return s;
    }};

class Snapshots : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    root_ = testing::fresh_test_folder(std::string("vx_snap_") + test, "s");
    env.fs_root = root_;
    // Files written by the test are "now" unless a test says otherwise.
    env.now = std::time(nullptr);
    g_reads = 0;
    g_extra = 0;
  }
  void TearDown() override { fs::remove_all(root_); }

  void put(const std::string& bytes, const char* path = kPath) {
    ASSERT_TRUE(testing::write_bytes(env.real_path(path), bytes));
  }
  // The bytes the snapshot holds now, "<none>" without one.
  std::string seen(const char* path = kPath) {
    auto s = file_snapshot(kReader, path);
    return s ? s->bytes() : "<none>";
  }
  // Attributes that no edit changes: the case file times cannot show.
  void pin(int64_t written, uint64_t size) {
    Env::FileInfo i;
    i.exists = true;
    i.size = size;
    i.write_time = written * 10000000;
    env.attributes[kPath] = i;
  }

  FakeEnv env;
  std::string root_;
};

TEST_F(Snapshots, KeptWhileTheFileIsUnchanged) {
  put("version 1");
  env.now += 10;  // the file was written well before
  auto first = file_snapshot(kReader, kPath);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->bytes(), "version 1");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(file_snapshot(kReader, kPath), first);
  EXPECT_EQ(g_reads, 1);
}

TEST_F(Snapshots, EveryEditIsSeenAtTheNextCall) {
  struct Edit {
    const char* what;
    std::function<void()> apply;
    std::string expect;
  };
  const std::vector<Edit> edits = {
      {"larger", [this] { put("version 2, longer"); }, "version 2, longer"},
      {"smaller", [this] { put("v3"); }, "v3"},
      {"same size", [this] { put("v4"); }, "v4"},
      {"removed", [this] { fs::remove(env.real_path(kPath)); }, "<none>"},
      {"re-created", [this] { put("version 5"); }, "version 5"},
      {"renamed over",
       [this] {
         put("version 6", "D:\\s\\new.tmp");
         fs::rename(env.real_path("D:\\s\\new.tmp"), env.real_path(kPath));
       },
       "version 6"},
  };
  put("version 1");
  EXPECT_EQ(seen(), "version 1");
  for (const Edit& e : edits) {
    e.apply();
    EXPECT_EQ(seen(), e.expect) << e.what;
    EXPECT_EQ(seen(), e.expect) << e.what << ", asked again";
  }
}

TEST_F(Snapshots, SameSizeAndSameSecondIsSeenThroughTheBytes) {
  // The attributes cannot tell the versions apart.
  put("aaaa");
  pin(env.now, 4);
  EXPECT_EQ(seen(), "aaaa");
  put("bbbb");
  EXPECT_EQ(seen(), "bbbb");
  put("cccc");
  EXPECT_EQ(seen(), "cccc");
}

TEST_F(Snapshots, TrustedOnceConfirmedTwoSecondsAfterTheWrite) {
  put("aaaa");
  const int64_t written = env.now;
  pin(written, 4);
  seen();
  EXPECT_EQ(g_reads, 1);
  seen();  // within 2 s of the write: the bytes are read again
  EXPECT_EQ(g_reads, 2);
  env.now = written + 2;
  seen();  // confirmed 2 s after the write: trusted from now on
  seen();
  seen();
  EXPECT_EQ(g_reads, 3);
  // A snapshot taken 2 s or more after the write is trusted at once.
  drop_all_file_snapshots();
  seen();
  seen();
  EXPECT_EQ(g_reads, 4);
}

TEST_F(Snapshots, ThisProcessesWritersDropTheirCopies) {
  put("aaaa");
  pin(env.now - 100, 4);  // trusted, and the writes below keep the attributes
  EXPECT_EQ(seen(), "aaaa");
  ASSERT_EQ(replace_file(kPath, "bbbb", 4), FileStatus::kDone);
  EXPECT_EQ(seen(), "bbbb");
  ASSERT_EQ(update_file(kPath, [](const FileView&) { return FileEdit::overwrite(0, "cc"); }),
            FileStatus::kDone);
  EXPECT_EQ(seen(), "ccbb");
  // A drop goes by path whatever the case of its letters.
  put("dddd");
  drop_file_snapshots("d:\\S\\A.DAT");
  EXPECT_EQ(seen(), "dddd");
}

TEST_F(Snapshots, MemoryIsBoundedLeastRecentlyUsedGoFirst) {
  const char* a = "D:\\s\\a.dat";
  const char* b = "D:\\s\\b.dat";
  const char* c = "D:\\s\\c.dat";
  for (const char* p : {a, b, c}) put(p, p);
  env.now += 10;
  g_extra = 30u << 20;  // two fit under the bound, three do not
  seen(a);
  seen(b);
  seen(a);  // b is now the least recently used
  // c is turned away once: no copy is dropped for a file asked for once.
  EXPECT_EQ(seen(c), c);
  EXPECT_EQ(g_reads, 3);
  // Asked again with a and b unused since, it takes b's place.
  EXPECT_EQ(seen(c), c);
  EXPECT_LE(file_snapshot_memory(), kSnapshotMemoryCap);
  const int reads = g_reads;
  seen(a);
  seen(c);
  EXPECT_EQ(g_reads, reads);
  EXPECT_EQ(seen(b), b);  // read again
  EXPECT_EQ(g_reads, reads + 1);

  // A snapshot that alone passes the bound is used for its call, not held.
  g_extra = kSnapshotMemoryCap;
  drop_all_file_snapshots();
  EXPECT_EQ(seen(a), a);
  EXPECT_EQ(seen(a), a);
  EXPECT_EQ(file_snapshot_memory(), 0u);
  EXPECT_EQ(g_reads, reads + 3);
}

TEST_F(Snapshots, ASweepOverMoreThanTheBoundKeepsWhatFits) {
  // Ten files of 10 MiB each, asked for in turn round after round, as a
  // whole-market sweep asks for one data file per security: six fit.
  g_extra = 10u << 20;
  auto name = [](char set, int i) { return std::string("D:\\s\\") + set + std::to_string(i) + ".dat"; };
  for (char set : {'a', 'b'})
    for (int i = 0; i < 10; ++i) put(name(set, i) + " v1", name(set, i).c_str());
  env.now += 10;
  // One round: how many calls were answered from a copy, and the loads.
  struct Round {
    int kept, loads;
  };
  auto round = [&](char set) {
    Round r{0, 0};
    const int before = g_reads;
    for (int i = 0; i < 10; ++i) {
      const std::string p = name(set, i);
      auto s = file_snapshot(kReader, p.c_str());
      const int loads = g_reads;
      if (s && loads == before + r.loads) ++r.kept;
      r.loads = loads - before;
    }
    return r;
  };
  const Round first = round('a');
  EXPECT_EQ(first.loads, 10);
  for (int k = 0; k < 3; ++k) {
    // Every later round answers six calls from their copies and reads the
    // other four at the call, loading nothing: no copy drops another.
    const Round r = round('a');
    EXPECT_EQ(r.kept, 6) << "round " << k;
    EXPECT_EQ(r.loads, 0) << "round " << k;
    EXPECT_LE(file_snapshot_memory(), kSnapshotMemoryCap);
  }
  // The sweep moves to other files: its first round turns them away, the
  // second replaces the copies left unused, and from then on six are kept.
  EXPECT_EQ(round('b').kept, 0);
  const Round moved = round('b');
  EXPECT_EQ(moved.loads, 6);  // the four beyond the bound are not even loaded
  EXPECT_EQ(round('b').kept, 6);
  EXPECT_EQ(round('a').kept, 0);
  // An edit of a kept file is still seen at the next call.
  put("b0 v2", name('b', 0).c_str());
  EXPECT_EQ(seen(name('b', 0).c_str()), "b0 v2");
}

TEST_F(Snapshots, FilesThatCannotBeReadWholeGetNone) {
  Env::FileInfo info;
  EXPECT_FALSE(file_snapshot(kReader, kPath, &info));  // missing
  EXPECT_FALSE(info.exists);

  put("aaaa");
  env.locked.insert(kPath);  // held without sharing by another program
  EXPECT_FALSE(file_snapshot(kReader, kPath, &info));
  EXPECT_TRUE(info.exists);
  env.locked.clear();

  env.fail_read = true;
  EXPECT_FALSE(file_snapshot(kReader, kPath));
  env.fail_read = false;

  pin(env.now - 100, kSnapshotMemoryCap + 1);  // larger than the bound: not even read
  const int reads = g_reads;
  EXPECT_FALSE(file_snapshot(kReader, kPath));
  EXPECT_EQ(g_reads, reads);
}

TEST_F(Snapshots, ThreadsSeeOneVersionWhileAnotherReplacesTheFile) {
  const std::string va(100, 'a'), vb(3000, 'b');
  put(va);
  // Trusted at once, so a reader opens the file only to load a new version:
  // a rename over a file that a reader holds open can fail under Wine, and
  // the writer then leaves the file as it was.
  env.now += 10;
  std::atomic<bool> stop{false};
  std::atomic<int> mixed{0}, answers{0};
  std::vector<std::thread> readers;
  for (int k = 0; k < 4; ++k) {
    readers.emplace_back([&] {
      while (!stop) {
        auto s = file_snapshot(kReader, kPath);
        if (s) {
          ++answers;
          if (s->bytes() != va && s->bytes() != vb) ++mixed;
        }
      }
    });
  }
  int done = 0;
  const std::string* last = &va;
  for (int i = 0; i < 200; ++i) {
    const std::string& v = i % 2 ? va : vb;
    if (replace_file(kPath, v.data(), v.size()) == FileStatus::kDone) {
      ++done;
      last = &v;
    }
  }
  stop = true;
  for (auto& t : readers) t.join();
  EXPECT_EQ(mixed, 0);
  EXPECT_GT(answers, 0);
  EXPECT_GT(done, 0);
  EXPECT_EQ(seen(), *last);
}

}  // namespace
}  // namespace vx
