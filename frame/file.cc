#include "frame/file.h"

#include <atomic>
#include <cstring>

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

bool File::read_all(std::string* out, size_t max_bytes) {
  out->clear();
  int64_t n = f_ ? f_->Size() : -1;
  if (n < 0) return false;
  size_t want = static_cast<uint64_t>(n) < max_bytes ? static_cast<size_t>(n) : max_bytes;
  out->resize(want);
  size_t got = want ? f_->ReadAt(0, &(*out)[0], want) : 0;
  out->resize(got);
  pos_ = static_cast<int64_t>(got);
  return got == want;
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

FileLock::FileLock(const char* path) : lock_(Env::Default()->LockFile(path, kLockWaitMs)) {}

namespace {

// A name beside path (in its folder) that no other writer uses at the same
// moment: process, thread and a counter of this process.
bool temp_name_beside(const char* path, char* out) {
  static std::atomic<uint32_t> counter{0};
  Env* env = Env::Default();
  long cut = last_char_index(path, '\\');
#if !defined(_WIN32)
  long slash = last_char_index(path, '/');
  if (slash > cut) cut = slash;
#endif
  char name[64];
  std::snprintf(name, sizeof name, "~vx%x.%x.%x.tmp", static_cast<unsigned>(env->ProcessId()),
                static_cast<unsigned>(env->ThreadId()), static_cast<unsigned>(counter++));
  TextBuf b(out, kPathCap);
  b.add(path, static_cast<size_t>(cut + 1)).add(name);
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

// The write beside and rename of replace_file, for a caller that holds the
// file's lock.
bool write_beside_and_rename(const char* path, const void* data, size_t n) {
  Env* env = Env::Default();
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
  bool ok = out->WriteAt(0, data, n) == n;
  ok = out->Close() && ok;
  out.reset();
  if (ok && rename_into_place(tmp, path)) return true;
  env->Remove(tmp);
  return false;
}

}  // namespace

std::string busy_text(const char* path) {
  return std::string(path) + " 文件正被另一调用写入，等待超时";
}

FileStatus replace_file(const char* path, const void* data, size_t n) {
  FileLock lock(path);
  if (!lock.held()) return FileStatus::kBusy;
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

FileStatus update_file(const char* path, const std::function<FileEdit(const FileView&)>& plan) {
  FileLock lock(path);
  if (!lock.held()) return FileStatus::kBusy;
  OpenError why = OpenError::kNone;
  std::unique_ptr<EnvFile> f = Env::Default()->OpenFile(path, FileMode::kUpdate, &why);
  if (!f && why != OpenError::kNotFound) return FileStatus::kOpenFailed;
  FileView view;
  if (f) {
    view.size_ = f->Size();
    if (view.size_ < 0) return FileStatus::kOpenFailed;
    view.file_ = f.get();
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
      if (!f) return FileStatus::kWriteFailed;
      const int64_t end = view.size_;
      if (f->WriteAt(end, edit.bytes.data(), edit.bytes.size()) != edit.bytes.size()) {
        // Should even the cut fail, what is left is less than a record: no
        // reader takes it for one, and the next update writes over it.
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
