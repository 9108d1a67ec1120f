// Files opened, used and closed within one call, through Env; the lock that
// keeps the writers of one file, in any thread of any process, from mixing
// their changes; and the two ways every writer changes a file.
//
// What a file is after a writer stops at any point (its process killed, the
// power cut): every change is one of three kinds, each safe at every step.
//  - A replacement writes the whole new content beside the file, flushes it
//    to the disk and renames it into place, written through: the file is its
//    old content or its new content, never a mixture, never empty.
//  - An append writes records at the end. Appends are not flushed (a disk
//    flush per call would cost more than the call), so after a power cut the
//    file can be its old content followed by a tail the append never
//    finished: bytes past the last whole record, or whole records of zeros.
//    Readers never take such a tail for data (records_end below), and the
//    next writer of the file cuts it back.
//  - An overwrite in place changes one record inside the file in one write
//    (a record never spans two disk sectors); it is undone when the write
//    fails.
// So after a power cut every file is its old content, its new content, or
// its old content plus whole appended records (and possibly a tail that
// nobody reads). Temporary files of a writer that stopped are removed by
// the next writer of any file in their folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "frame/env.h"

namespace vx {

// How long a writer waits for another writer of the same file before it
// gives up and writes nothing.
constexpr int kLockWaitMs = 2000;
// How long a rename into place is retried while another program (the host)
// holds the target open without delete sharing.
constexpr int kRenameRetryMs = 1000;
// How long a folder found without stale temporary files is taken to stay so
// before its write time is queried again.
constexpr int kTidyRecheckMs = 1000;

// The one reading of a file from its start, for every reader that takes a
// file whole or its head: the file at path opened in mode (as File::open
// takes it: "rb", "r+b" for a file the host keeps open for update, "r" for
// text), its first max_bytes bytes, or all of it when smaller, into *out (in
// text mode as text mode gives them). The reason of a failed open goes to
// *why when why is not null.
FileRead read_file(const char* path, const char* mode, std::string* out,
                   size_t max_bytes = SIZE_MAX, OpenError* why = nullptr);

// An open file with a position, closed when it goes out of scope. Reads and
// writes go straight to the system: nothing is kept in a buffer that a later
// close could still write or lose.
class File {
 public:
  File() = default;
  File(const char* path, const char* mode) { open(path, mode); }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Modes as the C runtime spells them: "rb" (read), "r" or "rt" (read as
  // text: CR LF comes out as LF and a Ctrl-Z ends the file), "r+b" (read and
  // write an existing file), "wb" (create or empty). False when the file
  // cannot be opened, with the reason in *why when why is not null.
  bool open(const char* path, const char* mode, OpenError* why = nullptr);

  // Reads up to n bytes at the position; returns how many were read (fewer
  // only at the end of the file or on a failure).
  size_t read(void* data, size_t n);
  // Writes all n bytes at the position; false on a short write.
  bool write(const void* data, size_t n);
  // whence: SEEK_SET, SEEK_CUR or SEEK_END.
  bool seek(long offset, int whence);
  long tell() const { return static_cast<long>(pos_); }
  // File size; -1 when unknown.
  long size();
  // Cuts the file to size bytes, so a write that failed part-way leaves no
  // bytes behind.
  bool truncate(long size);
  // Closes; false when the file was not open or what was written did not
  // all reach it.
  bool close();

 private:
  friend FileRead read_file(const char*, const char*, std::string*, size_t, OpenError*);
  size_t read_text(char* out, size_t n);

  std::unique_ptr<EnvFile> f_;
  int64_t pos_ = 0;
  bool text_ = false;
  bool text_end_ = false;
};

// Holds the lock of one file (see Env::LockFile) for the life of the object,
// waiting at most kLockWaitMs for it. Taken for one call's change of one
// file and never across calls. Once it holds the lock it removes the
// temporary files of this library in the file's folder whose writer no
// longer runs (see remove_stale_temps): at once when it took the lock over
// from an ended writer, within kTidyRecheckMs otherwise.
class FileLock {
 public:
  explicit FileLock(const char* path);
  bool held() const { return lock_ != nullptr; }

 private:
  std::unique_ptr<EnvLock> lock_;
};

enum class FileStatus {
  kDone,         // the change was made (or none was needed)
  kBusy,         // another writer kept the file's lock too long: nothing written
  kOpenFailed,   // the file exists but could not be opened or read: nothing written
  kWriteFailed,  // the change could not be written: the file is as it was
  kReadOnly,     // the file is marked read-only: nothing written
};

// The name a replacement gives the new content it writes beside its target:
// "~vx" followed by the writer's process, thread and a counter of its
// process, in lower-case hexadecimal, separated by dots, then ".tmp".
struct TempName {
  uint32_t pid = 0, tid = 0, n = 0;
};
// The name of t (at most 40 bytes and a terminator into out).
void format_temp_name(const TempName& t, char* out, size_t cap);
// True when name is such a name exactly, with its numbers in *t.
bool parse_temp_name(const char* name, TempName* t);

// Removes, from the folder of path, every temporary file of this library
// whose writer no longer runs (its process or thread has ended, or its
// numbers now belong to another process), never a live writer's. A folder
// found without any such file (none left, live writers' included) is not
// listed again while its write time stays the same, and its write time is
// queried again only after kTidyRecheckMs, so the common call costs no
// system call; with force (the lock was taken over from an ended writer)
// the folder is looked at in any case. Called by FileLock.
void remove_stale_temps(const char* path, bool force);

// The end of what a reader takes from a file image of n bytes that holds
// header bytes and then records of record bytes each: bytes past the last
// whole record, and whole records of zeros at the end (what a power cut can
// leave after an append), are not part of it. Never below the header's end,
// unless n itself is (then n).
size_t records_end(const void* image, size_t n, size_t header, size_t record);

// A path as the log line of a refused call shows it when the file's lock was
// not had in time: the path and a note saying that another writer held it.
std::string busy_text(const char* path);

// Every writer below refuses a file marked read-only (kReadOnly) before it
// writes anything: read-only means unchanged, on every system.

// Makes data the whole new content of path, under the file's lock: the
// content is written beside the file, under a name no other writer uses at
// the same moment, and then put in its place in one step, so a failure at any
// point leaves the previous file exactly as it was and no stray file behind.
FileStatus replace_file(const char* path, const void* data, size_t n);

// One change of a file, chosen by an update's planner from what it read.
struct FileEdit {
  enum class Kind {
    kNone,       // leave the file as it is
    kUnreadable, // what the planner needed could not be read: nothing written
    kAppend,     // bytes at the end of the records (offset), which become
                 // the file's end; a write that fails part-way is cut back
                 // to offset
    kOverwrite,  // bytes at offset, inside the file; a failed write is undone;
                 // then the file is cut to cut_to when that is set
    kReplace,    // bytes as the whole new content (written beside, flushed,
                 // renamed)
  };
  Kind kind = Kind::kNone;
  int64_t offset = -1;  // for kAppend, -1 means the file's size
  std::string bytes;
  int64_t cut_to = -1;  // kOverwrite: the end of the records, when a tail follows

  static FileEdit none() { return {}; }
  static FileEdit unreadable() { return {Kind::kUnreadable, -1, {}, -1}; }
  // At the end of the file.
  static FileEdit append(std::string b) { return {Kind::kAppend, -1, std::move(b), -1}; }
  // At end, the end of the records (records_end) of a file that may carry a
  // tail nobody reads: the tail is written over or cut.
  static FileEdit append_at(int64_t end, std::string b) { return {Kind::kAppend, end, std::move(b), -1}; }
  static FileEdit overwrite(int64_t at, std::string b, int64_t cut_to = -1) {
    return {Kind::kOverwrite, at, std::move(b), cut_to};
  }
  static FileEdit replace(std::string b) { return {Kind::kReplace, -1, std::move(b), -1}; }
};

// What an update does with a file that exists but cannot be opened or sized.
enum class Unopened {
  kRefuse,         // kOpenFailed, nothing planned
  kPlanAsMissing,  // planned as a missing file: only a kReplace can be made
                   // (a file whose content may start afresh, such as a state
                   // that is made again when it cannot be read)
};

// A file as the planner of an update sees it, under the file's lock.
class FileView {
 public:
  bool exists() const { return file_ != nullptr; }
  // Size in bytes (0 for a missing file).
  int64_t size() const { return size_; }
  // Reads n bytes at offset; false unless all of them arrive.
  bool read(int64_t offset, void* data, size_t n) const;
  // The whole file; false unless every byte arrives.
  bool read_all(std::string* out) const;

 private:
  friend FileStatus update_file(const char*, const std::function<FileEdit(const FileView&)>&, Unopened);
  EnvFile* file_ = nullptr;
  int64_t size_ = 0;
};

// One read-modify-write of the file at path: takes the file's lock, opens
// the file for update (a missing file is seen as such; one that exists but
// cannot be opened as `unopened` says), lets plan choose the change from what
// it reads, makes it and lets go of the lock. Every failure leaves the file
// as it was before the call.
FileStatus update_file(const char* path, const std::function<FileEdit(const FileView&)>& plan,
                       Unopened unopened = Unopened::kRefuse);

}  // namespace vx
