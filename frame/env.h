// Env: the libraries' seam to the operating system for files, folders,
// profile strings, file locks, clocks and process identity, so that the
// plain code builds natively and tests can inject failures. The Windows
// implementation is env_windows.cc; env_posix.cc serves native builds of the
// plain code and its tests. Every method is declared here once, with its
// contract; an Env that changes only a few of them (a test double, a fault
// injector) derives from EnvWrapper, so a new method is added here, in the
// two built-in implementations and in EnvWrapper, and nowhere else.
//
// Where the seam ends. These calls go to the system directly, at the edges
// that need them, because they have no plain-code counterpart to test
// against and nothing else uses them:
//  - window messages, window search and other processes' memory and module
//    paths: automation/window_ops.cc (the host's and the trading client's
//    windows);
//  - COM and ODBC: export/store_ado.cc and export/store_odbc.cc (the quote
//    database), and QUMAT's HTTP client and text decoding in dragon/win/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace vx {

// An open file, read and written at explicit offsets (no stream buffer: a
// write that returns has reached the system, and nothing is left behind in
// memory when a call ends). Closed when destroyed.
class EnvFile {
 public:
  virtual ~EnvFile() = default;
  // Reads up to n bytes at offset; returns how many were read (fewer at the
  // end of the file; 0 on failure).
  virtual size_t ReadAt(int64_t offset, void* data, size_t n) = 0;
  // Writes n bytes at offset; returns how many were written (fewer when the
  // disk is full or the write failed part-way). What a write returns has
  // reached the system, not necessarily the disk: see Flush.
  virtual size_t WriteAt(int64_t offset, const void* data, size_t n) = 0;
  // The file's size in bytes; -1 when it cannot be had.
  virtual int64_t Size() = 0;
  // Cuts (or extends) the file to size bytes.
  virtual bool Truncate(int64_t size) = 0;
  // Waits until everything written to the file has reached the disk
  // (FlushFileBuffers, fsync), so that a power cut after it finds the file's
  // content as written. False when the system says it could not.
  virtual bool Flush() = 0;
  // Closes the file; false when the system reports that what was written
  // did not all reach it. Later calls do nothing and return false.
  virtual bool Close() = 0;
};

enum class FileMode {
  kRead,       // an existing file, for reading
  kUpdate,     // an existing file, for reading and writing in place
  kCreate,     // created, or emptied when it exists, for reading and writing
  kCreateNew,  // created; fails when a file of that name exists
};

enum class OpenError {
  kNone,
  kNotFound,  // no such file (or its folder is missing)
  kOther,     // it exists but cannot be opened: held without sharing, access denied
};

// What a reading of a file from its start got (read_file, frame/file.h;
// the kept copies of frame/snapshot.h tell their loads apart by it).
enum class FileRead {
  kWhole,      // every byte asked for arrived
  kShort,      // the file opened but the read stopped short: its size could
               // not be had, a read failed, or (text mode) a Ctrl-Z ended
               // the text early; what arrived is in the output
  kNotOpened,  // the file could not be opened; the output is empty
};

enum class RenameResult {
  kDone,
  kBusy,    // the target is held open by another program without delete sharing
  kFailed,  // anything else; nothing was changed
};

// A held file lock; released when destroyed.
class EnvLock {
 public:
  virtual ~EnvLock() = default;
  // True when the lock was taken over from a holder that had ended without
  // letting go: that writer may have left a change unfinished beside the
  // file.
  bool taken_over = false;
};

class Env {
 public:
  virtual ~Env() = default;

  // The environment in use; never null.
  static Env* Default();
  // Puts env in place of the current one (tests, fault injection) and
  // returns the previous one. Passing null restores the built-in one.
  static Env* Install(Env* env);

  // Full path of the running process's executable. False when it cannot be
  // had or does not fit in cap bytes with its terminator.
  virtual bool ExecutablePath(char* buf, size_t cap) = 0;

  // The system's profile-string reader: the value of key in [section] of
  // file, or def when the file or key is missing. Writes a terminated text
  // of at most cap-1 bytes and returns its length; *fits is false when the
  // value was longer than that (it is then cut).
  virtual size_t ProfileString(const char* file, const char* section, const char* key,
                               const char* def, char* out, size_t cap, bool* fits) = 0;

  // The names the profile-string reader lists in file: the section names
  // when section is null, else the key names of [section]; in file order,
  // duplicates included, each followed by a zero byte. False when the list
  // cannot be had whole.
  virtual bool ProfileNames(const char* file, const char* section, std::string* out) = 0;

  enum class DirResult { kCreated, kExists, kMissingParent, kFailed };
  // Creates one folder level; its parent must exist.
  virtual DirResult CreateDir(const char* path) = 0;

  // True when a file or folder of that name exists.
  virtual bool PathExists(const char* path) = 0;

  // What one query of a path's attributes tells, without opening it.
  struct FileInfo {
    bool exists = false;  // a file or folder of that name
    bool is_dir = false;
    uint64_t size = 0;
    int64_t write_time = 0;  // last write, in 100 ns steps since 1970
    uint32_t flags = 0;      // the attribute flags below

    // Marked read-only (Windows' read-only attribute; elsewhere, no write
    // permission for anyone).
    static constexpr uint32_t kReadOnly = 1;

    bool operator==(const FileInfo& o) const {
      return exists == o.exists && is_dir == o.is_dir && size == o.size &&
             write_time == o.write_time && flags == o.flags;
    }
    bool operator!=(const FileInfo& o) const { return !(*this == o); }
  };
  // One query of the path's attributes. A folder's write time changes
  // whenever a name in it is made, removed or renamed.
  virtual FileInfo Attributes(const char* path) = 0;

  // The names (without folder) of the files in folder whose names begin
  // with prefix and end with suffix, compared without regard to case, in no
  // particular order. False when the folder cannot be listed.
  virtual bool ListFiles(const char* folder, const char* prefix, const char* suffix,
                         std::vector<std::string>* names) = 0;

  // Opens the file at path. Every file is opened sharing reading, writing
  // and deletion with every other opener, so a reader never stops a writer
  // from putting a new version in place. Null on failure, with the reason
  // in *why when why is not null.
  virtual std::unique_ptr<EnvFile> OpenFile(const char* path, FileMode mode,
                                            OpenError* why = nullptr) = 0;

  // Appends text to the file at path (created when missing), as a stream
  // opened in append text mode ("a+t") writes it: on Windows each line feed
  // becomes CR LF. Every append lands at the end, whoever else appends. False
  // when the file cannot be opened or not all of it was written.
  virtual bool AppendText(const char* path, const char* text, size_t n) = 0;

  // Replaces `to` with `from` in one step (the target is never seen
  // half-written), written through: once it returns kDone the new name
  // survives a power cut (the content of `from` does when it was flushed
  // before). On anything but kDone both are as they were.
  virtual RenameResult Rename(const char* from, const char* to) = 0;
  virtual bool Remove(const char* path) = 0;

  // The canonical full path of the file at path, one name for every
  // spelling of one file: the full path with its folder in the long form
  // the system resolves (whatever the short 8.3 names, the substituted
  // drive or the links it was reached by; the folder as spelled when the
  // system cannot resolve it), in one case of its letters (upper case
  // where the file system compares names without case; GBK characters
  // whole). The file's lock goes by it, and so does the drop of a file's
  // kept copies. False when no full path can be made of path.
  virtual bool CanonicalPath(const char* path, std::string* out) = 0;

  // The exclusive lock of the file at path, shared by every thread and
  // every process of the user's session that asks for the same file: the
  // lock is named by the file's CanonicalPath. It never stops anybody from
  // opening the file itself. Waits at most wait_ms; null when the lock was
  // not had by then (or no canonical path can be made). A lock whose holder
  // died is taken over.
  virtual std::unique_ptr<EnvLock> LockFile(const char* path, int wait_ms) = 0;

  // Seconds since 1970, and their local calendar form (false when t cannot
  // be broken down). The machine's zone serves only systime and the stamp
  // of a log entry; results go through the exchange's time frame.
  virtual int64_t Now() = 0;
  virtual bool LocalTime(int64_t t, struct tm* out) = 0;

  // A clock in milliseconds for time-outs (any origin, never goes back), and
  // a pause of the calling thread.
  virtual int64_t MonotonicMs() = 0;
  virtual void SleepMs(int ms) = 0;
  // Numbers of the calling process and thread, for names no other writer
  // uses at the same moment.
  virtual uint32_t ProcessId() = 0;
  virtual uint32_t ThreadId() = 0;
  // True while the thread numbered tid runs in the process numbered pid;
  // false once it has ended, or when that number now belongs to a thread of
  // another process. A thread that exists but may not be looked at is taken
  // to run.
  virtual bool ThreadRuns(uint32_t pid, uint32_t tid) = 0;
};

// The environment of the platform the code was built for (env_windows.cc or
// env_posix.cc); never null, lives as long as the process.
Env* BuiltinEnv();

// An Env that passes every call on to another one: derive from it and
// override only what is to behave differently.
class EnvWrapper : public Env {
 public:
  explicit EnvWrapper(Env* target) : target_(target) {}
  Env* target() const { return target_; }

  bool ExecutablePath(char* buf, size_t cap) override { return target_->ExecutablePath(buf, cap); }
  size_t ProfileString(const char* file, const char* section, const char* key, const char* def,
                       char* out, size_t cap, bool* fits) override {
    return target_->ProfileString(file, section, key, def, out, cap, fits);
  }
  bool ProfileNames(const char* file, const char* section, std::string* out) override {
    return target_->ProfileNames(file, section, out);
  }
  DirResult CreateDir(const char* path) override { return target_->CreateDir(path); }
  bool PathExists(const char* path) override { return target_->PathExists(path); }
  FileInfo Attributes(const char* path) override { return target_->Attributes(path); }
  bool ListFiles(const char* folder, const char* prefix, const char* suffix,
                 std::vector<std::string>* names) override {
    return target_->ListFiles(folder, prefix, suffix, names);
  }
  std::unique_ptr<EnvFile> OpenFile(const char* path, FileMode mode,
                                    OpenError* why = nullptr) override {
    return target_->OpenFile(path, mode, why);
  }
  bool AppendText(const char* path, const char* text, size_t n) override {
    return target_->AppendText(path, text, n);
  }
  RenameResult Rename(const char* from, const char* to) override { return target_->Rename(from, to); }
  bool Remove(const char* path) override { return target_->Remove(path); }
  bool CanonicalPath(const char* path, std::string* out) override {
    return target_->CanonicalPath(path, out);
  }
  std::unique_ptr<EnvLock> LockFile(const char* path, int wait_ms) override {
    return target_->LockFile(path, wait_ms);
  }
  int64_t Now() override { return target_->Now(); }
  bool LocalTime(int64_t t, struct tm* out) override { return target_->LocalTime(t, out); }
  int64_t MonotonicMs() override { return target_->MonotonicMs(); }
  void SleepMs(int ms) override { target_->SleepMs(ms); }
  uint32_t ProcessId() override { return target_->ProcessId(); }
  uint32_t ThreadId() override { return target_->ThreadId(); }
  bool ThreadRuns(uint32_t pid, uint32_t tid) override { return target_->ThreadRuns(pid, tid); }

 private:
  Env* target_;
};

}  // namespace vx
