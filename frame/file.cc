#include "frame/file.h"

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "frame/snapshot.h"
#include "frame/text.h"

namespace vx {

bool File::open(const char* path, const char* mode, OpenError* why) {
  close();
  FileMode m;
  text_ = false;
  text_end_ = false;
  pos_ = 0;
  if (!std::strcmp(mode, "rb")) {
    m = FileMode::kRead;
  } else if (!std::strcmp(mode, "r") || !std::strcmp(mode, "rt")) {
    m = FileMode::kRead;
    text_ = true;
  } else if (!std::strcmp(mode, "r+b")) {
    m = FileMode::kUpdate;
  } else if (!std::strcmp(mode, "wb")) {
    m = FileMode::kCreate;
  } else {
    if (why) *why = OpenError::kOther;
    return false;
  }
  f_ = Env::Default()->OpenFile(path, m, why);
  return f_ != nullptr;
}

size_t File::read(void* data, size_t n) {
  if (!f_) return 0;
  if (text_) return read_text(static_cast<char*>(data), n);
  size_t got = f_->ReadAt(pos_, data, n);
  pos_ += static_cast<int64_t>(got);
  return got;
}

// Text reading as the C runtime's text mode does it: a CR right before a LF
// is dropped, and a Ctrl-Z byte ends the file.
size_t File::read_text(char* out, size_t n) {
  size_t done = 0;
  char buf[4096];
  while (done < n && !text_end_) {
    size_t want = n - done < sizeof buf ? n - done : sizeof buf;
    size_t got = f_->ReadAt(pos_, buf, want);
    if (got == 0) break;
    size_t i = 0;
    for (; i < got; ++i) {
      char c = buf[i];
      if (c == 0x1A) {
        text_end_ = true;
        break;
      }
      if (c == '\r') {
        char next = 0;
        bool have_next = i + 1 < got ? (next = buf[i + 1], true)
                                     : f_->ReadAt(pos_ + static_cast<int64_t>(i) + 1, &next, 1) == 1;
        if (have_next && next == '\n') continue;
      }
      out[done++] = c;
    }
    pos_ += static_cast<int64_t>(i);
  }
  return done;
}

bool File::write(const void* data, size_t n) {
  if (!f_) return false;
  size_t put = f_->WriteAt(pos_, data, n);
  pos_ += static_cast<int64_t>(put);
  return put == n;
}

FileRead read_file(const char* path, const char* mode, std::string* out, size_t max_bytes,
                   OpenError* why) {
  out->clear();
  File f;
  if (!f.open(path, mode, why)) return FileRead::kNotOpened;
  const int64_t size = f.f_->Size();
  if (size < 0) {
    // Without a size the file is read as a reader that reads on to a short
    // read sees it; that it was all cannot be known.
    constexpr size_t kPiece = 65536;
    while (out->size() < max_bytes) {
      const size_t at = out->size();
      const size_t want = max_bytes - at < kPiece ? max_bytes - at : kPiece;
      out->resize(at + want);
      const size_t got = f.read(&(*out)[at], want);
      out->resize(at + got);
      if (got < want) break;
    }
    return FileRead::kShort;
  }
  const size_t want = static_cast<uint64_t>(size) < max_bytes ? static_cast<size_t>(size) : max_bytes;
  out->resize(want);
  const size_t got = want ? f.read(&(*out)[0], want) : 0;
  out->resize(got);
  // The position counts the bytes of the file, whatever text mode made of them.
  return static_cast<size_t>(f.tell()) == want ? FileRead::kWhole : FileRead::kShort;
}

bool File::seek(long offset, int whence) {
  if (!f_) return false;
  int64_t base = 0;
  if (whence == SEEK_CUR) {
    base = pos_;
  } else if (whence == SEEK_END) {
    base = f_->Size();
    if (base < 0) return false;
  } else if (whence != SEEK_SET) {
    return false;
  }
  int64_t to = base + offset;
  if (to < 0) return false;
  pos_ = to;
  return true;
}

long File::size() { return f_ ? static_cast<long>(f_->Size()) : -1; }

bool File::truncate(long size) { return f_ && size >= 0 && f_->Truncate(size); }

bool File::close() {
  if (!f_) return false;
  bool ok = f_->Close();
  f_.reset();
  return ok;
}

namespace {

// The folder part of path, without its last separator (a drive's root keeps
// it); empty when path names no folder.
std::string folder_of(const char* path) {
  long cut = last_char_index(path, '\\');
#if !defined(_WIN32)
  long slash = last_char_index(path, '/');
  if (slash > cut) cut = slash;
#endif
  if (cut < 0) return std::string();
  std::string folder(path, static_cast<size_t>(cut));
  if (folder.empty() || folder.back() == ':') folder += path[cut];
  return folder;
}

// Folders last seen holding no stale temporary file: their write time then,
// and when (monotonic ms) that was last confirmed. Shared by the threads of
// the process.
class TidyFolders {
 public:
  // True when folder was confirmed tidy less than kTidyRecheckMs ago.
  bool recent(const std::string& folder, int64_t now_ms) {
    std::lock_guard<std::mutex> g(m_);
    auto f = seen_.find(folder);
    return f != seen_.end() && now_ms - f->second.checked_ms < kTidyRecheckMs;
  }
  // True when folder was tidy at write_time; confirms it as of now_ms.
  bool tidy(const std::string& folder, int64_t write_time, int64_t now_ms) {
    std::lock_guard<std::mutex> g(m_);
    auto f = seen_.find(folder);
    if (f == seen_.end() || f->second.write_time != write_time) return false;
    f->second.checked_ms = now_ms;
    return true;
  }
  void mark(const std::string& folder, int64_t write_time, int64_t now_ms) {
    std::lock_guard<std::mutex> g(m_);
    if (seen_.size() >= 1024) seen_.clear();
    seen_[folder] = Seen{write_time, now_ms};
  }

 private:
  struct Seen {
    int64_t write_time, checked_ms;
  };
  std::mutex m_;
  std::map<std::string, Seen> seen_;
};

TidyFolders& tidy_folders() {
  static TidyFolders* t = new TidyFolders;  // never destroyed: writers may run at exit
  return *t;
}

bool hex_field(const char*& p, char end, uint32_t* out) {
  uint64_t v = 0;
  const char* start = p;
  for (; (*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'f'); ++p) {
    v = v * 16 + static_cast<uint64_t>(*p <= '9' ? *p - '0' : *p - 'a' + 10);
    if (v > 0xFFFFFFFFu) return false;
  }
  if (p == start || p - start > 8 || *p != end) return false;
  ++p;
  *out = static_cast<uint32_t>(v);
  return true;
}

}  // namespace

void format_temp_name(const TempName& t, char* out, size_t cap) {
  std::snprintf(out, cap, "~vx%x.%x.%x.tmp", static_cast<unsigned>(t.pid),
                static_cast<unsigned>(t.tid), static_cast<unsigned>(t.n));
}

bool parse_temp_name(const char* name, TempName* t) {
  if (std::strncmp(name, "~vx", 3) != 0) return false;
  const char* p = name + 3;
  TempName got;
  if (!hex_field(p, '.', &got.pid) || !hex_field(p, '.', &got.tid) || !hex_field(p, '.', &got.n))
    return false;
  if (std::strcmp(p, "tmp") != 0) return false;
  *t = got;
  return true;
}

void remove_stale_temps(const char* path, bool force) {
  Env* env = Env::Default();
  const std::string folder = folder_of(path);
  if (folder.empty()) return;
  const int64_t now = env->MonotonicMs();
  if (!force && tidy_folders().recent(folder, now)) return;
  const Env::FileInfo info = env->Attributes(folder.c_str());
  if (!info.exists || !info.is_dir || (!force && tidy_folders().tidy(folder, info.write_time, now))) return;
  std::vector<std::string> names;
  if (!env->ListFiles(folder.c_str(), "~vx", ".tmp", &names)) return;
  bool left = false;
  const std::string dir = folder.back() == '\\' || folder.back() == '/' ? folder : folder + path[folder.size()];
  for (const std::string& name : names) {
    TempName t;
    if (!parse_temp_name(name.c_str(), &t)) continue;  // not one of ours
    if (env->ThreadRuns(t.pid, t.tid) || !env->Remove((dir + name).c_str())) left = true;
  }
  if (!left) tidy_folders().mark(folder, env->Attributes(folder.c_str()).write_time, now);
}

size_t records_end(const void* image, size_t n, size_t header, size_t record) {
  if (n <= header || record == 0) return n;
  const unsigned char* p = static_cast<const unsigned char*>(image);
  size_t end = header + (n - header) / record * record;
  while (end > header) {
    const unsigned char* r = p + end - record;
    size_t i = 0;
    while (i < record && r[i] == 0) ++i;
    if (i < record) break;
    end -= record;
  }
  return end;
}

FileLock::FileLock(const char* path) : lock_(Env::Default()->LockFile(path, kLockWaitMs)) {
  if (lock_) remove_stale_temps(path, lock_->taken_over);
}

namespace {

// A name beside path (in its folder) that no other writer uses at the same
// moment: process, thread and a counter of this process.
bool temp_name_beside(const char* path, char* out) {
  static std::atomic<uint32_t> counter{0};
  Env* env = Env::Default();
  const std::string folder = folder_of(path);
  char name[48];
  format_temp_name(TempName{env->ProcessId(), env->ThreadId(), counter++}, name, sizeof name);
  TextBuf b(out, kPathCap);
  // The name goes right after the folder's separator, as path has it.
  b.add(path, folder.empty() ? 0 : folder.back() == '\\' || folder.back() == '/' ? folder.size() : folder.size() + 1).add(name);
  return b.ok();
}

// Puts tmp in place of path, retrying while another program holds path
// open without delete sharing.
bool rename_into_place(const char* tmp, const char* path) {
  Env* env = Env::Default();
  const int64_t deadline = env->MonotonicMs() + kRenameRetryMs;
  for (;;) {
    RenameResult r = env->Rename(tmp, path);
    if (r == RenameResult::kDone) return true;
    if (r == RenameResult::kFailed || env->MonotonicMs() >= deadline) return false;
    env->SleepMs(10);
  }
}

// The write beside, flush and rename of replace_file, for a caller that
// holds the file's lock.
bool write_beside_and_rename(const char* path, const void* data, size_t n) {
  Env* env = Env::Default();
  const std::string folder = folder_of(path);
  // A folder tidy before this change is tidy after it too: the temporary
  // file is gone again (renamed), at the folder's new write time.
  const bool tidy = !folder.empty() && tidy_folders().recent(folder, env->MonotonicMs());
  char tmp[kPathCap];
  std::unique_ptr<EnvFile> out;
  // A name can only be taken when a crashed writer left a file of it behind.
  for (int attempt = 0; attempt < 4 && !out; ++attempt) {
    if (!temp_name_beside(path, tmp)) return false;
    OpenError why = OpenError::kNone;
    out = env->OpenFile(tmp, FileMode::kCreateNew, &why);
    if (!out && why == OpenError::kNotFound) return false;  // no folder to write in
  }
  if (!out) return false;
  // The content reaches the disk before its name does: a rename written
  // through over a file whose data was still in the system's cache can
  // leave, after a power cut, an empty or zero-filled file in its place.
  bool ok = out->WriteAt(0, data, n) == n && out->Flush();
  ok = out->Close() && ok;
  out.reset();
  if (ok && rename_into_place(tmp, path)) {
    if (tidy) tidy_folders().mark(folder, env->Attributes(folder.c_str()).write_time, env->MonotonicMs());
    return true;
  }
  env->Remove(tmp);
  return false;
}

}  // namespace

std::string busy_text(const char* path) {
  return std::string(path) + " 文件正被另一调用写入，等待超时";
}

namespace {

bool marked_read_only(const char* path) {
  const Env::FileInfo info = Env::Default()->Attributes(path);
  return info.exists && (info.flags & Env::FileInfo::kReadOnly) != 0;
}

}  // namespace

FileStatus replace_file(const char* path, const void* data, size_t n) {
  FileLock lock(path);
  if (!lock.held()) return FileStatus::kBusy;
  if (marked_read_only(path)) return FileStatus::kReadOnly;
  bool done = write_beside_and_rename(path, data, n);
  drop_file_snapshots(path);
  return done ? FileStatus::kDone : FileStatus::kWriteFailed;
}

bool FileView::read(int64_t offset, void* data, size_t n) const {
  if (!file_ || offset < 0) return false;
  return n == 0 || file_->ReadAt(offset, data, n) == n;
}

bool FileView::read_all(std::string* out) const {
  out->assign(static_cast<size_t>(size_), '\0');
  return size_ == 0 || read(0, &(*out)[0], out->size());
}

FileStatus update_file(const char* path, const std::function<FileEdit(const FileView&)>& plan,
                       Unopened unopened) {
  FileLock lock(path);
  if (!lock.held()) return FileStatus::kBusy;
  if (marked_read_only(path)) return FileStatus::kReadOnly;
  const bool as_missing = unopened == Unopened::kPlanAsMissing;
  OpenError why = OpenError::kNone;
  std::unique_ptr<EnvFile> f = Env::Default()->OpenFile(path, FileMode::kUpdate, &why);
  if (!f && why != OpenError::kNotFound && !as_missing) return FileStatus::kOpenFailed;
  FileView view;
  if (f) {
    view.size_ = f->Size();
    if (view.size_ >= 0) {
      view.file_ = f.get();
    } else if (as_missing) {
      view.size_ = 0;
      f->Close();
      f.reset();
    } else {
      return FileStatus::kOpenFailed;
    }
  }
  FileEdit edit = plan(view);
  // Whatever the outcome of a write, this process's copies of the file go
  // when it returns, before the lock is let go.
  struct DropSnapshots {
    const char* path;
    ~DropSnapshots() { if (path) drop_file_snapshots(path); }
  } drop{edit.kind == FileEdit::Kind::kNone || edit.kind == FileEdit::Kind::kUnreadable ? nullptr
                                                                                        : path};
  switch (edit.kind) {
    case FileEdit::Kind::kNone:
      return FileStatus::kDone;
    case FileEdit::Kind::kUnreadable:
      return FileStatus::kOpenFailed;
    case FileEdit::Kind::kAppend: {
      const int64_t end = edit.offset < 0 ? view.size_ : edit.offset;
      if (!f || end > view.size_) return FileStatus::kWriteFailed;
      const int64_t new_end = end + static_cast<int64_t>(edit.bytes.size());
      if (f->WriteAt(end, edit.bytes.data(), edit.bytes.size()) != edit.bytes.size() ||
          (new_end < view.size_ && !f->Truncate(new_end))) {
        // Should even the cut fail, what is left past the records is a tail
        // no reader takes for data, and the next update writes over it.
        f->Truncate(end);
        f->Close();
        return FileStatus::kWriteFailed;
      }
      return f->Close() ? FileStatus::kDone : FileStatus::kWriteFailed;
    }
    case FileEdit::Kind::kOverwrite: {
      const size_t n = edit.bytes.size();
      if (!f || edit.offset < 0 || edit.offset + static_cast<int64_t>(n) > view.size_)
        return FileStatus::kWriteFailed;
      std::string old(n, '\0');
      if (!view.read(edit.offset, &old[0], n)) return FileStatus::kOpenFailed;
      if (f->WriteAt(edit.offset, edit.bytes.data(), n) != n) {
        f->WriteAt(edit.offset, old.data(), n);
        f->Close();
        return FileStatus::kWriteFailed;
      }
      // The tail behind the records is nobody's data: a failed cut leaves
      // it for the next writer.
      if (edit.cut_to >= edit.offset + static_cast<int64_t>(n) && edit.cut_to < view.size_)
        f->Truncate(edit.cut_to);
      return f->Close() ? FileStatus::kDone : FileStatus::kWriteFailed;
    }
    case FileEdit::Kind::kReplace:
      // Our handle goes first: a file being renamed over must not be held
      // open by the writer itself.
      if (f) f->Close();
      return write_beside_and_rename(path, edit.bytes.data(), edit.bytes.size())
                 ? FileStatus::kDone
                 : FileStatus::kWriteFailed;
  }
  return FileStatus::kWriteFailed;
}

}  // namespace vx
