// Native builds of the plain code: only what its tests and fuzzers need.
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "frame/env.h"
#include "frame/lock_table.h"
#include "frame/text.h"

namespace vx {
namespace {

// Owns the descriptor from construction on; fd_ is -1 once closed, and the methods test for that
// before touching the system. Transfers name their own offset, so no file position is kept between
// calls.
class PosixFile : public EnvFile {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override { Close(); }

  size_t ReadAt(int64_t offset, void* data, size_t n) override {
    size_t done = 0;
    // pread may deliver less than asked, so the loop asks again for the rest: 100 bytes wanted at
    // offset 40 with 60 delivered leaves 40 to read at offset 100. End of file and an error both
    // end it, and the caller sees just a short count.
    while (fd_ >= 0 && offset >= 0 && done < n) {
      ssize_t got = pread(fd_, static_cast<char*>(data) + done, n - done,
                          static_cast<off_t>(offset + static_cast<int64_t>(done)));
      if (got <= 0) break;
      done += static_cast<size_t>(got);
    }
    return done;
  }

  size_t WriteAt(int64_t offset, const void* data, size_t n) override {
    size_t done = 0;
    while (fd_ >= 0 && offset >= 0 && done < n) {
      ssize_t put = pwrite(fd_, static_cast<const char*>(data) + done, n - done,
                           static_cast<off_t>(offset + static_cast<int64_t>(done)));
      // Bytes already written stay in the file when a later piece fails; callers compare the count
      // with n to notice.
      if (put <= 0) break;
      done += static_cast<size_t>(put);
    }
    return done;
  }

  int64_t Size() override {
    struct stat st;
    if (fd_ < 0 || fstat(fd_, &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
  }

  // A size beyond the present end extends the file with zero bytes.
  bool Truncate(int64_t size) override {
    return fd_ >= 0 && size >= 0 && ftruncate(fd_, static_cast<off_t>(size)) == 0;
  }

  bool Flush() override { return fd_ >= 0 && fsync(fd_) == 0; }

  bool Close() override {
    if (fd_ < 0) return false;
    int rc = close(fd_);
    // Forgotten even when close reports an error: the system may hand the same number to another
    // file, which the destructor's Close would then shut.
    fd_ = -1;
    return rc == 0;
  }

 private:
  int fd_;
};

// The lock table of native builds: the same slots and rules as on Windows,
// in memory of this process (native builds run their tests in one process).
LockSlot g_lock_slots[kLockSlots];

// A running thread has a folder under its process in /proc, and the folder goes when the thread
// ends. Both the lock waiter and ThreadRuns, which guards other writers' temporary files, rest on
// this test.
bool thread_runs(uint32_t pid, uint32_t tid) {
  std::string task = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid);
  return access(task.c_str(), F_OK) == 0;
}

class PosixWaiter : public LockWaiter {
 public:
  int64_t now_ms() override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }
  void pause(int round) override {
    // Rounds 0 to 19 only yield, for locks held briefly; later rounds sleep so that a long wait
    // doesn't keep a processor busy.
    if (round < 20)
      std::this_thread::yield();
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  bool holder_alive(uint64_t owner) override {
    // Undoes the packing in LockFile: process 5, thread 7 is stored as 21474836487, with 5 in the
    // high 32 bits and 7 in the low ones.
    return thread_runs(static_cast<uint32_t>(owner >> 32), static_cast<uint32_t>(owner & 0xFFFFFFFFu));
  }
};

class PosixEnv : public Env {
 public:
  bool ExecutablePath(char* buf, size_t cap) override {
    ssize_t n = readlink("/proc/self/exe", buf, cap);
    // readlink adds no terminator and cuts silently, so a result that fills buf counts as failure:
    // it may be cut, and there is no room for the zero byte.
    if (n <= 0 || static_cast<size_t>(n) >= cap) return false;
    buf[n] = '\0';
    return true;
  }

  size_t ProfileString(const char*, const char*, const char*, const char* def, char* out,
                       size_t cap, bool* fits) override {
    // No file is consulted; the default is the answer and must not be null. With "abcd" and cap 4,
    // fits is false, out gets "abc" and 3 is returned.
    size_t n = std::strlen(def);
    *fits = n < cap;
    if (cap == 0) return 0;
    if (n >= cap) n = cap - 1;
    std::memcpy(out, def, n);
    out[n] = '\0';
    return n;
  }

  DirResult CreateDir(const char* path) override {
    if (mkdir(path, 0777) == 0) return DirResult::kCreated;
    if (errno == EEXIST) return DirResult::kExists;
    if (errno == ENOENT) return DirResult::kMissingParent;
    return DirResult::kFailed;
  }

  bool PathExists(const char* path) override {
    struct stat st;
    return stat(path, &st) == 0;
  }

  std::unique_ptr<EnvFile> OpenFile(const char* path, FileMode mode, OpenError* why) override {
    int flags = O_RDONLY;
    switch (mode) {
      case FileMode::kRead:
        break;
      case FileMode::kUpdate:
        flags = O_RDWR;
        break;
      case FileMode::kCreate:
        flags = O_RDWR | O_CREAT | O_TRUNC;
        break;
      // O_EXCL makes a taken name an error, which lets write_beside_and_rename try another name
      // instead of overwriting someone's file.
      case FileMode::kCreateNew:
        flags = O_RDWR | O_CREAT | O_EXCL;
        break;
    }
    int fd = open(path, flags | O_CLOEXEC, 0666);
    struct stat st;
    // A folder can be opened read-only without error, hence the check after open. errno is set
    // after close, which may change it, and leads to kOther below.
    if (fd >= 0 && (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))) {  // folders are not files
      close(fd);
      fd = -1;
      errno = EISDIR;
    }
    if (fd < 0) {
      // ENOTDIR means that a part of the path is a plain file, so nothing can exist under it: not
      // found as well.
      if (why) *why = errno == ENOENT || errno == ENOTDIR ? OpenError::kNotFound : OpenError::kOther;
      return nullptr;
    }
    if (why) *why = OpenError::kNone;
    return std::make_unique<PosixFile>(fd);
  }

  bool AppendText(const char* path, const char* text, size_t n) override {
    int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    ssize_t put = write(fd, text, n);
    // close comes first in the test so that the descriptor is released even after a short write.
    return close(fd) == 0 && put == static_cast<ssize_t>(n);
  }

  RenameResult Rename(const char* from, const char* to) override {
    // kBusy is not reported here, so rename_into_place gives up at the first failure instead of
    // retrying.
    return std::rename(from, to) == 0 ? RenameResult::kDone : RenameResult::kFailed;
  }
  bool Remove(const char* path) override { return std::remove(path) == 0; }

  // The full path (from the current folder when path is relative) with its
  // folder resolved by the system (links followed), else as spelled, and
  // case folded: two names that differ in the case of their letters take
  // one lock here too, as they do on Windows.
  bool CanonicalPath(const char* path, std::string* out) override {
    if (!path || !path[0]) return false;
    std::string full = path;
    if (full[0] != '/') {
      char cwd[4096];
      if (!getcwd(cwd, sizeof cwd)) return false;
      full = std::string(cwd) + "/" + full;
    }
    const size_t cut = full.find_last_of('/');
    // For a file directly under the root cut is 0, and "/" itself must be resolved, not an empty
    // string. The last name is left out, so the file need not exist yet.
    char* resolved = realpath(full.substr(0, cut == 0 ? 1 : cut).c_str(), nullptr);
    if (resolved) {
      const std::string folder = resolved;
      std::free(resolved);
      full = folder + (folder.back() == '/' ? "" : "/") + full.substr(cut + 1);
    }
    *out = fold_case(full);
    return true;
  }

  std::unique_ptr<EnvLock> LockFile(const char* path, int wait_ms) override {
    std::string canonical;
    if (!CanonicalPath(path, &canonical)) return nullptr;
    std::vector<uint16_t> name;
    // Through unsigned char a byte such as 0xE4 becomes 0x00E4; a signed char would widen to
    // 0xFFE4 and could change the slot.
    for (char c : canonical) name.push_back(static_cast<unsigned char>(c));
    LockSlot* slot = &g_lock_slots[lock_slot_index(name.data(), name.size())];
    const uint64_t me = static_cast<uint64_t>(getpid()) << 32 | ThreadId();
    PosixWaiter waiter;
    return lock_slot_for_file(slot, me, wait_ms, &waiter);
  }

  int64_t Now() override { return static_cast<int64_t>(std::time(nullptr)); }
  bool LocalTime(int64_t t, struct tm* out) override {
    time_t tt = static_cast<time_t>(t);
    return localtime_r(&tt, out) != nullptr;
  }

  int64_t MonotonicMs() override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }
  void SleepMs(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  uint32_t ProcessId() override { return static_cast<uint32_t>(getpid()); }
  // The kernel's thread number, the one /proc lists; a pthread_self value would not be found by
  // thread_runs.
  uint32_t ThreadId() override { return static_cast<uint32_t>(syscall(SYS_gettid)); }
  bool ThreadRuns(uint32_t pid, uint32_t tid) override { return thread_runs(pid, tid); }

  FileInfo Attributes(const char* path) override {
    FileInfo info;
    struct stat st;
    if (stat(path, &st) != 0) return info;
    info.exists = true;
    info.is_dir = S_ISDIR(st.st_mode);
    // Read-only means that nobody has a write bit: 0444 is flagged, 0644 is not, whoever is
    // asking.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) info.flags |= FileInfo::kReadOnly;
    info.size = static_cast<uint64_t>(st.st_size);
    // Counted in units of 100 ns since 1970: 1 s and 500 ns give 10000005.
    info.write_time = static_cast<int64_t>(st.st_mtim.tv_sec) * 10000000 + st.st_mtim.tv_nsec / 100;
    return info;
  }

  // Like ProfileString above, no file holds anything here.
  bool ProfileNames(const char*, const char*, std::string* out) override {
    out->clear();
    return true;
  }

  bool ListFiles(const char* folder, const char* prefix, const char* suffix,
                 std::vector<std::string>* names) override {
    names->clear();
    DIR* d = opendir(folder);
    if (!d) return false;
    const std::string want_prefix = fold_case(prefix, std::strlen(prefix));
    const std::string want_suffix = fold_case(suffix, std::strlen(suffix));
    while (struct dirent* e = readdir(d)) {
      const std::string name = fold_case(e->d_name, std::strlen(e->d_name));
      // The length test comes first so that prefix and suffix cannot overlap and the subtraction
      // below cannot wrap. "~vx" with ".tmp" needs at least 7 characters.
      if (name.size() < want_prefix.size() + want_suffix.size() ||
          name.compare(0, want_prefix.size(), want_prefix) != 0 ||
          name.compare(name.size() - want_suffix.size(), want_suffix.size(), want_suffix) != 0)
        continue;
      struct stat st;
      std::string full = std::string(folder) + "/" + e->d_name;
      // Names are returned as spelled on disk, without the folder. One that vanished since readdir
      // is left out.
      if (stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode)) names->push_back(e->d_name);
    }
    closedir(d);
    return true;
  }
};

}  // namespace

Env* BuiltinEnv() {
  // Built on the first call and shared by all callers, who must not delete it.
  static PosixEnv env;
  return &env;
}

}  // namespace vx
