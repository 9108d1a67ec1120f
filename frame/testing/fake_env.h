// An Env for unit tests of the plain code: a fixed executable path, settings
// held in memory, a settable clock, recorded folder creation, failures to
// order for every file operation (a write budget after which every write
// fails: a full disk, a write that fails part-way; reads, sizes, cuts,
// renames and locks that fail), and power cuts at any writing step. File
// I/O goes to the real file system otherwise (the built-in Env). A new fake
// starts without a settings snapshot or file snapshots.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

#include "frame/exchange_time.h"
#include "frame/env.h"

namespace vx {

class FakeEnv : public EnvWrapper {
 public:
  FakeEnv();            // installs itself
  ~FakeEnv() override;  // puts the built-in environment back

  std::string exe_path = "D:\\host\\dzh.exe";
  // [section] -> key -> value, as VORNEX.ini beside exe_path would hold them.
  using Sections = std::map<std::string, std::map<std::string, std::string>>;
  Sections ini;
  // Every other profile file by its path (a trading client's connect.cfg,
  // say); a file named in neither is missing.
  std::map<std::string, Sections> profiles;
  int64_t now = 0;
  // Paths for which CreateDir reports a missing parent; every other path is
  // created (recorded in made_dirs) unless exists_dirs holds it.
  std::set<std::string> missing_parent;
  std::set<std::string> exists_dirs;
  std::set<std::string> made_dirs;
  // Bytes that may still be written to files; negative means no limit.
  long long write_budget = -1;
  // With budget_once, the write that meets the end of the budget is followed
  // by writes that succeed (a brief device error rather than a full disk).
  bool budget_once = false;
  // The local time zone as a fixed offset from UTC, in seconds.
  int utc_offset = static_cast<int>(kBeijingUtcOffset);
  bool fail_rename = false;
  // No new file can be made (a read-only folder, a full directory).
  bool fail_create = false;
  // Renames that report the target held open by another program, before
  // they work again.
  int busy_renames = 0;
  // Reads, size queries and cuts of open files that fail.
  bool fail_read = false;
  bool fail_size = false;
  bool fail_truncate = false;
  // Closes that report that not all of what was written reached the file.
  bool fail_close = false;
  // When set, paths on drive D: ("D:\\host\\...") are files under this real
  // folder, so the plain code can work on real files in a test: D:\\x\\y
  // becomes fs_root + "/x/y" (backslashes become the native separator).
  std::string fs_root;
  // Paths (as the code names them) whose open fails, as for a file another
  // program holds open without sharing.
  std::set<std::string> locked;
  // Paths whose lock another writer keeps: LockFile waits and fails.
  std::set<std::string> lock_busy;
  // Milliseconds slept through SleepMs (the monotonic clock moves by them;
  // nobody really waits).
  int64_t slept_ms = 0;

  // Attributes: an entry here answers for its path. Otherwise the settings
  // file beside exe_path (VORNEX.ini) always exists and was last written at
  // `now`, so every call reads `ini` afresh, and any other path is asked of
  // the real file system (through fs_root).
  std::map<std::string, FileInfo> attributes;
  // Calls of ProfileString so far.
  int profile_reads = 0;

  // ---- Power cuts (as a fault-injecting file system drops what was not
  // flushed). Every writing step counts: a write, a cut, a flush, a new
  // file, a rename, a removal, a new folder. ----

  // Writing steps taken so far (a table of cuts counts a run without one).
  int steps = 0;
  // With cut_after >= 0 the power goes after that many more steps: the next
  // step and everything after it fails (writes, reads, closes), as on a
  // machine that stopped there; the code under test goes on and sees the
  // failures. Files are remembered as the disk holds them from the moment
  // this is set.
  int cut_after = -1;
  bool power_off = false;
  enum class Loss {
    kLost,    // what was not flushed is gone: files are as last flushed
    kZeroed,  // what was not flushed past a file's flushed end reads as
              // zeros, up to the size the file had (in-place writes are lost)
  };
  // Puts in place of every file written since cut_after was set what the
  // disk holds after the cut, as `how` says, and turns the power back on:
  // the flushed content of each file (a rename passes its file's flushed
  // content to the new name, written through; a new file or folder exists
  // from its creation on; a removal holds). The process starts afresh too:
  // ProcessId answers another number from now on, and ThreadRuns says the
  // threads of the earlier numbers have ended.
  void restore_power(Loss how);

  // The real path a D: path stands for (the path itself when fs_root is
  // empty or the path is elsewhere).
  std::string real_path(const char* path) const;

  bool ExecutablePath(char* buf, size_t cap) override;
  size_t ProfileString(const char* file, const char* section, const char* key, const char* def,
                       char* out, size_t cap, bool* fits) override;
  bool ProfileNames(const char* file, const char* section, std::string* out) override;
  DirResult CreateDir(const char* path) override;
  bool PathExists(const char* path) override;
  FileInfo Attributes(const char* path) override;
  bool ListFiles(const char* folder, const char* prefix, const char* suffix,
                 std::vector<std::string>* names) override;
  std::unique_ptr<EnvFile> OpenFile(const char* path, FileMode mode, OpenError* why) override;
  bool AppendText(const char* path, const char* text, size_t n) override;
  RenameResult Rename(const char* from, const char* to) override;
  bool Remove(const char* path) override;
  bool CanonicalPath(const char* path, std::string* out) override;
  std::unique_ptr<EnvLock> LockFile(const char* path, int wait_ms) override;
  int64_t Now() override { return now; }
  bool LocalTime(int64_t t, struct tm* out) override;
  // Starts afresh (far from where any earlier fake or start stopped, as
  // a new process's clock would) and moves only by SleepMs.
  int64_t MonotonicMs() override { return clock_start_ + slept_ms; }
  void SleepMs(int ms) override { slept_ms += ms; }
  uint32_t ProcessId() override;
  bool ThreadRuns(uint32_t pid, uint32_t tid) override;

  // For the fake's files: false (and nothing may be done) once the power is
  // off; counts the step otherwise.
  bool step();
  // Remembers the real file's content as the disk holds it, before its
  // first change since cut_after was set.
  void remember(const std::string& real);
  // The real file's content is on the disk now (a flush).
  void flushed(const std::string& real);

 private:
  // The sections of the profile file at path, or null when it is missing.
  const Sections* profile_of(const char* path) const;

  // Real path -> what the disk holds (nullopt: no such file).
  std::map<std::string, std::optional<std::string>> disk_;
  uint32_t boot_pid_ = 0;            // ProcessId after a restart; 0 before any
  int64_t clock_start_;
  std::set<uint32_t> ended_pids_;    // process numbers of earlier starts
};

}  // namespace vx
