// File snapshots: an immutable in-memory copy of what a reader reads of a
// file, and of what it made of those bytes, kept by the process while the
// file is unchanged, so that a whole-market sweep reading one shared file
// (a stock information file, the alert file, an account file, a trade log, a
// block) pays one attribute query of the file per call instead of an open,
// a read and a close.
//
// A copy stands for the file while one attribute query (exists, size, last
// write time) gives what it gave when the copy was taken. File times can be
// coarse (2 s on FAT) and a write can keep the size, so a copy taken less
// than 2 s after the file's last write is not trusted: each use reads the
// bytes again and keeps the copy only when they are the same; a confirmation
// made 2 s or more after the last write trusts the copy from then on.
//
// Copies are replaced whole and shared read-only, so every reader on every
// thread answers from one version of the file. A load during which the
// attributes changed is repeated, and a file that cannot be read whole (a
// missing, busy or failing file, one larger than the bound, one that keeps
// changing) gets no snapshot: the caller reads it as it always has. A writer
// of this library that changes a file drops its copies in this process (the
// file layer does it after every change), so its own change is seen at the
// next call even where the attributes could not show it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "frame/env.h"

namespace vx {

// What tells one version of a file from another: the environment and path it
// was taken through, the file's attributes then, and whether the copy is
// trusted without a look at its bytes.
class SnapshotStamp {
 public:
  // A copy of path taken at `taken` (Env::Now, asked before the file was
  // read) from a file with attributes info, through the current Env. A copy
  // that is not `steady` (the file changed while it was read) is never
  // trusted: only its bytes can confirm it.
  SnapshotStamp(const std::string& path, const Env::FileInfo& info, int64_t taken,
                bool steady = true);
  SnapshotStamp(const SnapshotStamp&) = delete;
  SnapshotStamp& operator=(const SnapshotStamp&) = delete;

  enum class Check {
    kHolds,    // the copy stands for the file
    kChanged,  // another environment or path, or the attributes changed
    kConfirm,  // the attributes hold but the copy is not trusted yet: only
               // the same bytes read again now keep it
  };
  // The copy against the file's attributes now.
  Check check(const std::string& path, const Env::FileInfo& now) const;

  // The bytes were read again at `when` (Env::Now, asked before the read)
  // and found the same: from a moment 2 s or more after the last write on,
  // the copy is trusted.
  void confirmed(int64_t when) const;

  bool is_for(const std::string& path) const;
  const Env::FileInfo& info() const { return info_; }

 private:
  Env* env_;
  std::string path_;
  Env::FileInfo info_;
  mutable std::atomic<bool> trusted_;
};

// The kept form of one version of a file: the bytes its reader read and,
// in a subclass, what the reader made of them (offsets into the bytes,
// indexes by security). Immutable once made.
class FileSnapshot {
 public:
  virtual ~FileSnapshot() = default;
  const std::string& bytes() const { return bytes_; }
  // Memory held beyond the bytes, counted against the bound.
  virtual size_t extra_memory() const { return 0; }

 private:
  friend class SnapshotTable;
  std::string bytes_;
  std::unique_ptr<SnapshotStamp> stamp_;
};

// One reader of one kind of file.
struct SnapshotReader {
  // Tells the snapshots of different readers of one path apart.
  const char* kind;
  // Reads what the reader uses of the file at path into *bytes, as it has
  // always read the file (the same open mode, the same limits); false when
  // the file cannot be opened or that part of it cannot be read whole.
  bool (*read)(const char* path, std::string* bytes);
  // Makes the kept form of the bytes; never fails (a damaged file gets a
  // form that answers as a reading of it at a call would).
  std::shared_ptr<FileSnapshot> (*parse)(const std::string& bytes);
};

// What most readers read: the file at path opened in mode ("rb", "r+b", or
// "r" for text), its first max_bytes bytes or all of it when smaller (as
// text mode gives them). False when it cannot be opened or the read stops
// short of that (a failed read; in text mode also a Ctrl-Z that ends the
// text early).
bool read_file_for_snapshot(const char* path, const char* mode, std::string* bytes,
                            size_t max_bytes = SIZE_MAX);

// The memory all snapshots of the process may hold together (each counted
// with what its reader made of the bytes and its place in the table). A
// file larger than this gets none.
//
// Keeping resists a sweep over more files than the bound holds: once it is
// reached, a new copy is held only where copies unused since that file was
// last turned away (the least recently used first) make room for it;
// otherwise it serves its call only, and the next calls for that file read
// it at the call without loading a copy. So a sweep that repeats over too
// many files keeps the copies that fit and reads the rest, instead of each
// load dropping the copy the sweep needs next; when the calls move on to
// other files, the old copies go at the second call for each new one.
constexpr size_t kSnapshotMemoryCap = 64u << 20;

// The snapshot of the file at path for reader that stands for the file now:
// the one held when it still does, else a fresh load (held when the bound
// lets it, above). Null when the file is missing or a folder, larger than
// the bound, cannot be read whole now, or was turned away for want of room
// and would be again: the caller reads the file itself.
// Costs one attribute query when the held one stands; *seen (when not null)
// is what that query gave, so a caller can tell a missing file from one it
// must read itself.
std::shared_ptr<const FileSnapshot> file_snapshot(const SnapshotReader& reader, const char* path,
                                                  Env::FileInfo* seen = nullptr);

// The same, cast to the reader's kind of snapshot.
template <class T>
std::shared_ptr<const T> file_snapshot_as(const SnapshotReader& reader, const char* path,
                                          Env::FileInfo* seen = nullptr) {
  return std::static_pointer_cast<const T>(file_snapshot(reader, path, seen));
}

// Drops every snapshot of the file at path in this process, by whatever
// spelling it was read (the file's Env::CanonicalPath, the name its lock
// goes by), and keeps a load under way from holding what it read.
void drop_file_snapshots(const char* path);

// Drops every snapshot (tests that put another environment in place).
void drop_all_file_snapshots();

// Off: every call reads its file as if no snapshot were held (tests that
// compare both ways). On by default.
void set_file_snapshots_enabled(bool on);

// Memory the held snapshots take now (tests of the bound).
size_t file_snapshot_memory();

}  // namespace vx
