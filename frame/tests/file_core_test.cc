// The file layer every writer goes through: what each failure on the way
// leaves behind, the lock, the temporary files beside a target, and text
// reading.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "frame/file.h"
#include "frame/lock_table.h"
#include "frame/testing/fake_env.h"
#include "frame/testing/files.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

const char kPath[] = "D:\\f\\a.dat";

class FileLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    root_ = testing::fresh_test_folder(std::string("vx_file_") + test, "f");
    env.fs_root = root_;
  }
  void TearDown() override { fs::remove_all(root_); }

  void put(const std::string& bytes) { ASSERT_TRUE(testing::write_bytes(env.real_path(kPath), bytes)); }
  std::string get() { return testing::read_bytes(env.real_path(kPath)).value_or("<missing>"); }
  std::string temps() { return testing::temp_files_in(root_ + "/f"); }
  FileStatus update(const FileEdit& edit) {
    return update_file(kPath, [&](const FileView&) { return edit; });
  }

  FakeEnv env;
  std::string root_;
};

TEST_F(FileLayer, ReplaceWritesBesideAndRenames) {
  put("old");
  EXPECT_EQ(replace_file(kPath, "new content", 11), FileStatus::kDone);
  EXPECT_EQ(get(), "new content");
  EXPECT_EQ(temps(), "");
}

// Every way the write beside or the rename can fail leaves the old file and
// nothing beside it.
TEST_F(FileLayer, FailedReplaceLeavesTheOldFileAndNoTemporaryFile) {
  struct {
    const char* what;
    long long budget;
    bool fail_rename, fail_create;
    int busy_renames;
    bool fail_close;
  } cases[] = {
      {"nothing written", 0, false, false, 0, false},
      {"cut short", 4, false, false, 0, false},
      {"rename fails", -1, true, false, 0, false},
      {"no new file can be made", -1, false, true, 0, false},
      {"target held the whole second", -1, false, false, 1000000, false},
      {"the close reports lost bytes", -1, false, false, 0, true},
  };
  for (const auto& c : cases) {
    put("old");
    env.write_budget = c.budget;
    env.fail_rename = c.fail_rename;
    env.fail_create = c.fail_create;
    env.busy_renames = c.busy_renames;
    env.fail_close = c.fail_close;
    env.slept_ms = 0;
    EXPECT_EQ(replace_file(kPath, "new content", 11), FileStatus::kWriteFailed) << c.what;
    env.write_budget = -1;
    env.fail_rename = env.fail_create = env.fail_close = false;
    EXPECT_EQ(get(), "old") << c.what;
    EXPECT_EQ(temps(), "") << c.what;
    if (c.busy_renames) {
      // Retried for its bound, then given up.
      EXPECT_GE(env.slept_ms, kRenameRetryMs) << c.what;
      EXPECT_LE(env.slept_ms, kRenameRetryMs + 50) << c.what;
    }
  }
}

// Read-only means unchanged on every system: every writer refuses the file
// before it writes anything, and the attribute query shows the mark.
TEST_F(FileLayer, AFileMarkedReadOnlyIsNeitherReplacedNorUpdated) {
  put("old");
  const std::string real = env.real_path(kPath);
  fs::permissions(real, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  const Env::FileInfo before = env.Attributes(kPath);
  EXPECT_TRUE(before.flags & Env::FileInfo::kReadOnly);
  EXPECT_EQ(replace_file(kPath, "new", 3), FileStatus::kReadOnly);
  bool planned = false;
  EXPECT_EQ(update_file(kPath, [&](const FileView&) {
              planned = true;
              return FileEdit::append("x");
            }),
            FileStatus::kReadOnly);
  EXPECT_FALSE(planned);
  EXPECT_EQ(get(), "old");
  EXPECT_EQ(temps(), "");
  EXPECT_TRUE(env.Attributes(kPath) == before);
  // Clearing the mark is a change the attributes show, and writers go on.
  fs::permissions(real, fs::perms::owner_write, fs::perm_options::add);
  EXPECT_FALSE(env.Attributes(kPath) == before);
  EXPECT_EQ(replace_file(kPath, "new", 3), FileStatus::kDone);
  EXPECT_EQ(get(), "new");
}

TEST_F(FileLayer, RenameIsRetriedWhileTheTargetIsHeld) {
  put("old");
  env.busy_renames = 5;
  EXPECT_EQ(replace_file(kPath, "new", 3), FileStatus::kDone);
  EXPECT_EQ(get(), "new");
  EXPECT_EQ(env.busy_renames, 0);
}

// A lock another writer keeps past the wait: nothing is read or written.
TEST_F(FileLayer, HeldLockWritesNothing) {
  put("old");
  env.lock_busy.insert(kPath);
  bool planned = false;
  EXPECT_EQ(update_file(kPath,
                        [&](const FileView&) {
                          planned = true;
                          return FileEdit::replace("new");
                        }),
            FileStatus::kBusy);
  EXPECT_FALSE(planned);
  EXPECT_EQ(replace_file(kPath, "new", 3), FileStatus::kBusy);
  EXPECT_EQ(get(), "old");
  EXPECT_EQ(env.slept_ms, 2 * kLockWaitMs);
}

TEST_F(FileLayer, PlannerSeesAMissingFileAsSuch) {
  bool existed = true;
  EXPECT_EQ(update_file(kPath,
                        [&](const FileView& f) {
                          existed = f.exists();
                          EXPECT_EQ(f.size(), 0);
                          return FileEdit::replace("made");
                        }),
            FileStatus::kDone);
  EXPECT_FALSE(existed);
  EXPECT_EQ(get(), "made");
  // A file that exists but cannot be opened is not missing.
  env.locked.insert(kPath);
  EXPECT_EQ(update(FileEdit::replace("x")), FileStatus::kOpenFailed);
  EXPECT_EQ(get(), "made");
}

TEST_F(FileLayer, EditsInPlace) {
  put("0123456789");
  EXPECT_EQ(update(FileEdit::append("ab")), FileStatus::kDone);
  EXPECT_EQ(get(), "0123456789ab");
  EXPECT_EQ(update(FileEdit::overwrite(2, "XY")), FileStatus::kDone);
  EXPECT_EQ(get(), "01XY456789ab");
  EXPECT_EQ(update(FileEdit::none()), FileStatus::kDone);
  EXPECT_EQ(update(FileEdit::unreadable()), FileStatus::kOpenFailed);
  // An overwrite must stay inside the file.
  EXPECT_EQ(update(FileEdit::overwrite(11, "XY")), FileStatus::kWriteFailed);
  EXPECT_EQ(get(), "01XY456789ab");
}

// A write that fails part-way is cut back; an overwrite that fails part-way
// is undone. Should the cut fail too, the fragment stays, shorter than what
// the append wrote, and the planner of the next update sees it.
TEST_F(FileLayer, TornWritesAreCutBackOrUndone) {
  put("0123456789");
  env.write_budget = 3;
  EXPECT_EQ(update(FileEdit::append("abcdefgh")), FileStatus::kWriteFailed);
  EXPECT_EQ(get(), "0123456789");

  // (The undo is a write too: it works where the failure was passing.)
  env.write_budget = 1;
  env.budget_once = true;
  EXPECT_EQ(update(FileEdit::overwrite(4, "WXYZ")), FileStatus::kWriteFailed);
  env.budget_once = false;
  EXPECT_EQ(get(), "0123456789");

  env.write_budget = 3;
  env.fail_truncate = true;
  EXPECT_EQ(update(FileEdit::append("abcdefgh")), FileStatus::kWriteFailed);
  env.write_budget = -1;
  env.fail_truncate = false;
  EXPECT_EQ(get(), "0123456789abc");
  int64_t seen = 0;
  update_file(kPath, [&](const FileView& f) {
    seen = f.size();
    return FileEdit::none();
  });
  EXPECT_EQ(seen, 13);
}

TEST_F(FileLayer, ReadAndSizeFailuresRefuseTheUpdate) {
  put("0123456789");
  env.fail_size = true;
  EXPECT_EQ(update(FileEdit::append("x")), FileStatus::kOpenFailed);
  env.fail_size = false;
  env.fail_read = true;
  EXPECT_EQ(update_file(kPath,
                        [](const FileView& f) {
                          std::string all;
                          return f.read_all(&all) ? FileEdit::append("x") : FileEdit::unreadable();
                        }),
            FileStatus::kOpenFailed);
  env.fail_read = false;
  EXPECT_EQ(get(), "0123456789");
}

// A file that cannot be opened (held without sharing, or of no size) is
// refused, unless the update plans it as a missing one: then only a
// replacement can be made, and it is.
TEST_F(FileLayer, AnUnopenedFileIsRefusedOrPlannedAsMissing) {
  auto fresh = [](const FileView& f) {
    return f.exists() ? FileEdit::none() : FileEdit::replace("new");
  };
  auto append = [](const FileView&) { return FileEdit::append("x"); };
  for (bool size_fails : {false, true}) {
    put("old");
    if (size_fails) env.fail_size = true; else env.locked.insert(kPath);
    EXPECT_EQ(update_file(kPath, fresh), FileStatus::kOpenFailed) << size_fails;
    EXPECT_EQ(update_file(kPath, append, Unopened::kPlanAsMissing), FileStatus::kWriteFailed) << size_fails;
    EXPECT_EQ(update_file(kPath, fresh, Unopened::kPlanAsMissing), FileStatus::kDone) << size_fails;
    env.fail_size = false;
    env.locked.clear();
    EXPECT_EQ(get(), "new") << size_fails;
    EXPECT_EQ(temps(), "") << size_fails;
  }
}

// Writers of one file in several threads take turns: no change is lost.
TEST_F(FileLayer, ThreadsTakeTurns) {
  put("");
  std::vector<std::thread> pool;
  for (int t = 0; t < 8; ++t)
    pool.emplace_back([&, t] {
      for (int i = 0; i < 25; ++i) {
        FileStatus st = update_file(kPath, [&](const FileView& f) {
          std::string all;
          if (!f.read_all(&all)) return FileEdit::unreadable();
          // Read, change and write the whole file: without turns, two
          // writers keep only one change.
          return FileEdit::replace(all + static_cast<char>('a' + t));
        });
        EXPECT_EQ(st, FileStatus::kDone);
      }
    });
  for (auto& th : pool) th.join();
  std::string all = get();
  ASSERT_EQ(all.size(), 200u);
  for (int t = 0; t < 8; ++t) EXPECT_EQ(std::count(all.begin(), all.end(), 'a' + t), 25);
  EXPECT_EQ(temps(), "");
}

// A power cut at every step of a replacement, losing or zeroing what was
// not flushed: the file is its old content or its new one, never empty or
// zero-filled, and the next replacement works and leaves nothing beside it.
TEST_F(FileLayer, PowerCutAtAnyStepOfAReplacementLeavesOldOrNew) {
  put("old content");
  env.steps = 0;
  ASSERT_EQ(replace_file(kPath, "new content!", 12), FileStatus::kDone);
  const int steps = env.steps;
  ASSERT_GE(steps, 4);  // new file, write, flush, rename
  for (FakeEnv::Loss how : {FakeEnv::Loss::kLost, FakeEnv::Loss::kZeroed})
    for (int cut = 0; cut <= steps; ++cut) {
      put("old content");
      env.cut_after = cut;
      FileStatus st = replace_file(kPath, "new content!", 12);
      env.restore_power(how);
      const std::string after = get();
      EXPECT_TRUE(after == "old content" || (after == "new content!" && st == FileStatus::kDone))
          << "cut after " << cut << " steps: " << ::testing::PrintToString(after);
      EXPECT_EQ(replace_file(kPath, "next", 4), FileStatus::kDone) << cut;
      EXPECT_EQ(get(), "next") << cut;
      EXPECT_EQ(temps(), "") << "cut after " << cut;
    }
}

// An append cut short by a power cut leaves a tail (zero records, a partial
// record) that an append at the end of the records writes over or cuts.
TEST_F(FileLayer, AppendAtTheRecordsEndCutsTheTail) {
  put(std::string("AAAABBBB") + std::string(16, '\0') + "xy");
  EXPECT_EQ(records_end(get().data(), get().size(), 0, 4), 8u);
  EXPECT_EQ(update(FileEdit::append_at(8, "CCCC")), FileStatus::kDone);
  EXPECT_EQ(get(), "AAAABBBBCCCC");
  // An overwrite of the last record cuts the tail behind it.
  put(std::string("AAAABBBB") + std::string(8, '\0'));
  EXPECT_EQ(update(FileEdit::overwrite(4, "DDDD", 8)), FileStatus::kDone);
  EXPECT_EQ(get(), "AAAADDDD");
  // A failed append is cut back to the end of the records.
  put(std::string("AAAA") + std::string(8, '\0'));
  env.write_budget = 2;
  EXPECT_EQ(update(FileEdit::append_at(4, "CCCC")), FileStatus::kWriteFailed);
  env.write_budget = -1;
  EXPECT_EQ(get(), "AAAA");
}

TEST(RecordsEnd, DropsAPartialRecordAndTrailingZeroRecords) {
  const std::string z(4, '\0');
  struct {
    std::string image;
    size_t header, want;
  } cases[] = {
      {"", 0, 0},
      {"HH", 4, 2},                          // shorter than its header
      {"HHHH" + z + z, 4, 4},                // header and zero records only
      {"AAAA" + z + "BBBB" + z + z + "c", 0, 12},  // a zero record inside stays
      {"HHHHAAAA\1", 4, 8},
      {std::string("AAA\0", 4), 0, 4},        // a record that ends in zeros is a record
  };
  for (const auto& c : cases)
    EXPECT_EQ(records_end(c.image.data(), c.image.size(), c.header, 4), c.want)
        << ::testing::PrintToString(c.image);
}

// Temporary files of writers that no longer run go when the next writer
// takes a lock in their folder; a live writer's and other names stay.
TEST_F(FileLayer, TakingALockRemovesTheTemporaryFilesOfEndedWriters) {
  auto name = [](uint32_t pid, uint32_t tid) {
    char b[48];
    format_temp_name(TempName{pid, tid, 3}, b, sizeof b);
    return std::string(b);
  };
  const uint32_t me = env.ProcessId(), my_thread = env.ThreadId();
  const std::string ended = name(0x7FFFFFF0u, 5);          // no such process
  const std::string moved = name(me + 1, my_thread);       // the thread's number, another process
  const std::string live = name(me, my_thread);
  for (const std::string& n : {ended, moved, live, std::string("~vxnotours.tmp")})
    ASSERT_TRUE(testing::write_bytes(root_ + "/f/" + n, "image"));
  put("old");
  EXPECT_EQ(update(FileEdit::append("x")), FileStatus::kDone);
  std::string left = temps();
  EXPECT_TRUE(left == live + " ~vxnotours.tmp" || left == "~vxnotours.tmp " + live) << left;

  // A folder just found tidy is not looked at again for a while: a stale
  // file made meanwhile goes once that while is over, or at once when the
  // lock is taken over from a writer that ended holding it. (A folder that
  // holds a live writer's file is looked at every time.)
  fs::remove(root_ + "/f/" + live);
  EXPECT_EQ(update(FileEdit::append("x")), FileStatus::kDone);
  testing::write_bytes(root_ + "/f/" + ended, "image");
  EXPECT_EQ(update(FileEdit::append("x")), FileStatus::kDone);
  EXPECT_NE(temps().find(ended), std::string::npos);
  env.SleepMs(kTidyRecheckMs);
  EXPECT_EQ(update(FileEdit::append("x")), FileStatus::kDone);
  EXPECT_EQ(temps().find(ended), std::string::npos);
  testing::write_bytes(root_ + "/f/" + ended, "image");
  std::thread([&] { ASSERT_NE(env.LockFile(kPath, 0).release(), nullptr); }).join();
  EXPECT_EQ(update(FileEdit::append("x")), FileStatus::kDone);
  EXPECT_EQ(temps().find(ended), std::string::npos);

  TempName t;
  ASSERT_TRUE(parse_temp_name(ended.c_str(), &t));
  EXPECT_EQ(t.pid, 0x7FFFFFF0u);
  EXPECT_EQ(t.tid, 5u);
  EXPECT_FALSE(parse_temp_name("~vx1.2.tmp", &t));
  EXPECT_FALSE(parse_temp_name("~vx1.2.3.tmpx", &t));
}

TEST_F(FileLayer, TextReadingDropsCarriageReturnsBeforeLineFeeds) {
  // A CR LF across the reader's 4096-byte pieces, a lone CR, and a Ctrl-Z
  // that ends the text.
  std::string text(4095, 'x');
  text += "\r\nline\rlone\r\nend\x1A" "after";
  put(text);
  File f(kPath, "r");
  std::string got(8192, '\0');
  got.resize(f.read(&got[0], got.size()));
  EXPECT_EQ(got, std::string(4095, 'x') + "\nline\rlone\nend");
  std::string raw;
  ASSERT_EQ(read_file(kPath, "rb", &raw), FileRead::kWhole);
  EXPECT_EQ(raw, text);
}

// The lock table's rules, with a clock and holders of the test's making.
class TestWaiter : public LockWaiter {
 public:
  int64_t now = 0;
  std::set<uint64_t> dead;
  int checks = 0;
  int64_t now_ms() override { return now; }
  void pause(int) override { now += 1; }
  bool holder_alive(uint64_t owner) override {
    ++checks;
    return !dead.count(owner);
  }
};

TEST(LockTable, TakenAgainByItsHolderAndFreeAfterAsManyReleases) {
  LockSlot slot{};
  TestWaiter w;
  const uint64_t a = 1ull << 32 | 7, b = 2ull << 32 | 9;
  ASSERT_TRUE(take_lock_slot(&slot, a, 100, &w));
  ASSERT_TRUE(take_lock_slot(&slot, a, 100, &w));  // nested: no wait
  EXPECT_EQ(w.now, 0);
  release_lock_slot(&slot, b);  // not b's to release
  release_lock_slot(&slot, a);
  EXPECT_FALSE(take_lock_slot(&slot, b, 100, &w));  // still held once
  release_lock_slot(&slot, a);
  EXPECT_TRUE(take_lock_slot(&slot, b, 100, &w));
  EXPECT_EQ(slot.owner, b);
}

TEST(LockTable, WaitsItsBoundForALiveHolderAndTakesOverFromAnEndedOne) {
  LockSlot slot{};
  TestWaiter w;
  const uint64_t a = 1ull << 32 | 7, b = 2ull << 32 | 9;
  ASSERT_TRUE(take_lock_slot(&slot, a, 0, &w));
  EXPECT_FALSE(take_lock_slot(&slot, b, 2000, &w));
  EXPECT_GE(w.now, 2000);
  EXPECT_LE(w.now, 2001);
  // Asked now and then, not at every pause.
  EXPECT_GE(w.checks, 2000 / 50);
  EXPECT_LE(w.checks, 2000 / 50 + 2);
  w.dead.insert(a);
  w.now = 0;
  EXPECT_TRUE(take_lock_slot(&slot, b, 2000, &w));
  EXPECT_EQ(w.now, 0);  // at the first look
  EXPECT_EQ(slot.owner, b);
  EXPECT_EQ(slot.depth, 1u);
}

// The system reuses thread numbers: a slot a dead thread left held under
// this thread's name is a dead holder's, not a nested lock of this thread.
// It is taken over, and one release frees it.
TEST(LockTable, ASlotBearingThisThreadsNameWithoutItsTakingIsTakenOver) {
  LockSlot slot{};
  TestWaiter w;
  const uint64_t me = 1ull << 32 | 7, other = 2ull << 32 | 9;
  slot.owner = me;  // left by a thread of the same numbers that ended
  slot.depth = 1;
  ASSERT_TRUE(take_lock_slot(&slot, me, 100, &w));
  EXPECT_EQ(w.now, 0);
  release_lock_slot(&slot, me);
  EXPECT_EQ(slot.owner, 0u);
  EXPECT_TRUE(take_lock_slot(&slot, other, 0, &w));
  release_lock_slot(&slot, other);
}

TEST(LockTable, NamesSpreadOverTheSlots) {
  std::set<size_t> used;
  for (int i = 0; i < 1000; ++i) {
    std::string p = "D:\\HOST\\USERDATA\\SELFDATA\\DATA12\\SH" + std::to_string(600000 + i) + ".DAT";
    std::vector<uint16_t> w(p.begin(), p.end());
    used.insert(lock_slot_index(w.data(), w.size()));
  }
  EXPECT_GT(used.size(), 850u);  // about 887 of 4096 by chance
}

// The built-in Env names a file by one canonical path whatever the spelling
// (a "." in its folder, the case of its name's letters), and so its lock.
TEST(CanonicalPath, EverySpellingOfAFileTakesOneNameAndOneLock) {
  const std::string dir = testing::fresh_test_folder("canonical_path", "sub");
  const std::string plain = dir + "/sub/a.dat", other = dir + "/sub/./A.DAT";
  Env* env = BuiltinEnv();
  std::string a, b;
  ASSERT_TRUE(env->CanonicalPath(plain.c_str(), &a));
  ASSERT_TRUE(env->CanonicalPath(other.c_str(), &b));
  EXPECT_EQ(a, b);
  std::unique_ptr<EnvLock> held = env->LockFile(plain.c_str(), 0);
  ASSERT_NE(held, nullptr);
  std::thread([&] { EXPECT_EQ(env->LockFile(other.c_str(), 0), nullptr); }).join();
  held.reset();
  std::thread([&] { EXPECT_NE(env->LockFile(other.c_str(), 0), nullptr); }).join();
}

}  // namespace
}  // namespace vx
