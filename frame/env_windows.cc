#include <windows.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "frame/env.h"
#include "frame/lock_table.h"

namespace vx {
namespace {

// Every opener shares everything: a reader never blocks a writer's rename,
// and a writer never blocks the host's own reading.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

class WindowsFile : public EnvFile {
 public:
  explicit WindowsFile(HANDLE h) : h_(h) {}
  ~WindowsFile() override { Close(); }

  // Reads and writes go through the handle's own position, moved only when
  // the offset asked for is not where the last transfer ended: a transfer
  // given its offset (OVERLAPPED) costs ten plain ones under Wine.
  size_t ReadAt(int64_t offset, void* data, size_t n) override {
    if (!at(offset)) return 0;
    size_t done = 0;
    while (done < n) {
      DWORD want = static_cast<DWORD>(n - done), got = 0;
      if (!ReadFile(h_, static_cast<char*>(data) + done, want, &got, nullptr)) {
        pos_ = -1;
        break;
      }
      if (got == 0) break;
      done += got;
    }
    if (pos_ >= 0) pos_ += static_cast<int64_t>(done);
    return done;
  }

  size_t WriteAt(int64_t offset, const void* data, size_t n) override {
    if (!at(offset)) return 0;
    size_t done = 0;
    while (done < n) {
      DWORD want = static_cast<DWORD>(n - done), put = 0;
      if (!WriteFile(h_, static_cast<const char*>(data) + done, want, &put, nullptr)) {
        pos_ = -1;
        break;
      }
      if (put == 0) break;
      done += put;
    }
    if (pos_ >= 0) pos_ += static_cast<int64_t>(done);
    return done;
  }

  int64_t Size() override {
    LARGE_INTEGER s;
    if (h_ == INVALID_HANDLE_VALUE || !GetFileSizeEx(h_, &s)) return -1;
    return s.QuadPart;
  }

  bool Truncate(int64_t size) override {
    if (!at(size)) return false;
    if (SetEndOfFile(h_)) return true;
    pos_ = -1;
    return false;
  }

  bool Flush() override { return h_ != INVALID_HANDLE_VALUE && FlushFileBuffers(h_) != 0; }

  bool Close() override {
    if (h_ == INVALID_HANDLE_VALUE) return false;
    BOOL ok = CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
    return ok != 0;
  }

 private:
  // Puts the handle's position at offset; false (position unknown) when it
  // cannot be.
  bool at(int64_t offset) {
    if (h_ == INVALID_HANDLE_VALUE || offset < 0) return false;
    if (offset == pos_) return true;
    LARGE_INTEGER to;
    to.QuadPart = offset;
    if (!SetFilePointerEx(h_, to, nullptr, FILE_BEGIN)) {
      pos_ = -1;
      return false;
    }
    pos_ = offset;
    return true;
  }

  HANDLE h_;
  int64_t pos_ = 0;  // where the handle's position is; -1 when unknown
};

// The lock table every process of the session shares: a named shared
// memory, mapped once per process and never unmapped. Null when it cannot
// be had (every lock is then refused, never silently skipped).
LockSlot* shared_lock_slots() {
  static LockSlot* slots = [] {
    HANDLE m = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                  static_cast<DWORD>(kLockSlots * sizeof(LockSlot)),
                                  L"Local\\VORNEX.file-locks.1");
    if (!m) return static_cast<LockSlot*>(nullptr);
    void* view = MapViewOfFile(m, FILE_MAP_ALL_ACCESS, 0, 0, kLockSlots * sizeof(LockSlot));
    // The mapping stays for the life of the process, with its view.
    return static_cast<LockSlot*>(view);
  }();
  return slots;
}

bool thread_runs(DWORD pid, DWORD tid) {
  HANDLE t = OpenThread(SYNCHRONIZE | THREAD_QUERY_LIMITED_INFORMATION, FALSE, tid);
  if (!t) return GetLastError() == ERROR_ACCESS_DENIED;
  bool alive = WaitForSingleObject(t, 0) == WAIT_TIMEOUT && GetProcessIdOfThread(t) == pid;
  CloseHandle(t);
  return alive;
}

class WindowsWaiter : public LockWaiter {
 public:
  int64_t now_ms() override { return static_cast<int64_t>(GetTickCount64()); }
  void pause(int round) override {
    if (round < 20)
      SwitchToThread();
    else
      Sleep(1);
  }
  bool holder_alive(uint64_t owner) override {
    return thread_runs(static_cast<DWORD>(owner >> 32), static_cast<DWORD>(owner & 0xFFFFFFFFu));
  }
};

// The long form of a folder as the system resolves it: the final path of
// the folder itself (through substituted drives, short names and links),
// else its long name, else nothing. Resolving opens the folder, so answers
// are kept per spelling for the life of the process (a folder reached by one
// spelling stays the same folder while the host runs).
bool resolve_folder(const std::wstring& spelled, std::wstring* out) {
  static SRWLOCK guard = SRWLOCK_INIT;
  static std::map<std::wstring, std::wstring>* cache = new std::map<std::wstring, std::wstring>;
  AcquireSRWLockShared(&guard);
  auto hit = cache->find(spelled);
  bool found = hit != cache->end();
  if (found) *out = hit->second;
  ReleaseSRWLockShared(&guard);
  if (found) return true;

  wchar_t buf[MAX_PATH * 2];
  DWORD n = 0;
  HANDLE h = CreateFileW(spelled.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    n = GetFinalPathNameByHandleW(h, buf, MAX_PATH * 2, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    CloseHandle(h);
  }
  if (n == 0 || n >= MAX_PATH * 2) n = GetLongPathNameW(spelled.c_str(), buf, MAX_PATH * 2);
  if (n == 0 || n >= MAX_PATH * 2) return false;  // not kept: the folder may appear later
  std::wstring resolved(buf, n);
  if (resolved.compare(0, 4, L"\\\\?\\") == 0) resolved.erase(0, 4);
  if (!resolved.empty() && resolved.back() != L'\\') resolved += L'\\';
  AcquireSRWLockExclusive(&guard);
  if (cache->size() > 4096) cache->clear();
  (*cache)[spelled] = resolved;
  ReleaseSRWLockExclusive(&guard);
  *out = resolved;
  return true;
}

// A file's canonical full path (Env::CanonicalPath), as the system's wide
// text: the folder resolved as above, then the file's name, upper-cased as
// the file system compares names; the full path as spelled when the folder
// cannot be resolved.
bool canonical_name(const char* path, std::wstring* name) {
  char full[MAX_PATH * 2];
  DWORD n = GetFullPathNameA(path, sizeof full, full, nullptr);
  if (n == 0 || n >= sizeof full) return false;
  wchar_t wide[MAX_PATH * 2];
  int w = MultiByteToWideChar(CP_ACP, 0, full, static_cast<int>(n), wide, MAX_PATH * 2);
  if (w <= 0) return false;
  name->assign(wide, static_cast<size_t>(w));
  size_t cut = name->find_last_of(L'\\');
  std::wstring folder;
  if (cut != std::wstring::npos && resolve_folder(name->substr(0, cut + 1), &folder))
    *name = folder + name->substr(cut + 1);
  CharUpperBuffW(&(*name)[0], static_cast<DWORD>(name->size()));
  return true;
}

// The slot of a file's lock: by its canonical name, so every spelling of one
// file takes the same lock.
bool lock_slot_of(const char* path, size_t* index) {
  std::wstring name;
  if (!canonical_name(path, &name)) return false;
  *index = lock_slot_index(reinterpret_cast<const uint16_t*>(name.data()), name.size());
  return true;
}

class WindowsEnv : public Env {
 public:
  bool ExecutablePath(char* buf, size_t cap) override {
    if (cap == 0) return false;
    DWORD n = GetModuleFileNameA(nullptr, buf, static_cast<DWORD>(cap));
    if (n == 0 || n >= cap) {
      buf[0] = '\0';
      return false;
    }
    return true;
  }

  size_t ProfileString(const char* file, const char* section, const char* key, const char* def,
                       char* out, size_t cap, bool* fits) override {
    if (cap == 0) {
      *fits = false;
      return 0;
    }
    DWORD n = GetPrivateProfileStringA(section, key, def, out, static_cast<DWORD>(cap), file);
    // The reader returns cap - 1 when it had to cut the value.
    *fits = n + 1 < cap;
    out[n < cap ? n : cap - 1] = '\0';
    return n;
  }

  DirResult CreateDir(const char* path) override {
    if (CreateDirectoryA(path, nullptr)) return DirResult::kCreated;
    DWORD e = GetLastError();
    if (e == ERROR_ALREADY_EXISTS) return DirResult::kExists;
    if (e == ERROR_PATH_NOT_FOUND) return DirResult::kMissingParent;
    return DirResult::kFailed;
  }

  bool PathExists(const char* path) override {
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
  }

  std::unique_ptr<EnvFile> OpenFile(const char* path, FileMode mode, OpenError* why) override {
    DWORD access = GENERIC_READ, how = OPEN_EXISTING;
    switch (mode) {
      case FileMode::kRead:
        break;
      case FileMode::kUpdate:
        access |= GENERIC_WRITE;
        break;
      case FileMode::kCreate:
        access |= GENERIC_WRITE;
        how = CREATE_ALWAYS;
        break;
      case FileMode::kCreateNew:
        access |= GENERIC_WRITE;
        how = CREATE_NEW;
        break;
    }
    HANDLE h = CreateFileA(path, access, kShareAll, nullptr, how, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      DWORD e = GetLastError();
      if (why)
        *why = e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND ? OpenError::kNotFound
                                                                      : OpenError::kOther;
      return nullptr;
    }
    if (why) *why = OpenError::kNone;
    return std::make_unique<WindowsFile>(h);
  }

  // The log appends an entry per call; opening the file through the system
  // directly costs a fraction of a C runtime stream under Wine.
  bool AppendText(const char* path, const char* text, size_t n) override {
    std::string crlf;
    crlf.reserve(n + 16);
    for (size_t i = 0; i < n; ++i) {
      if (text[i] == '\n') crlf += '\r';
      crlf += text[i];
    }
    HANDLE h = CreateFileA(path, FILE_APPEND_DATA, kShareAll, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD done = 0;
    BOOL ok = WriteFile(h, crlf.data(), static_cast<DWORD>(crlf.size()), &done, nullptr);
    CloseHandle(h);
    return ok && done == crlf.size();
  }

  RenameResult Rename(const char* from, const char* to) override {
    if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return RenameResult::kDone;
    DWORD e = GetLastError();
    if (e == ERROR_SHARING_VIOLATION || e == ERROR_ACCESS_DENIED || e == ERROR_LOCK_VIOLATION)
      return RenameResult::kBusy;
    return RenameResult::kFailed;
  }
  bool Remove(const char* path) override { return DeleteFileA(path) != 0; }

  bool CanonicalPath(const char* path, std::string* out) override {
    std::wstring name;
    if (!canonical_name(path, &name)) return false;
    const int w = static_cast<int>(name.size());
    const int n = WideCharToMultiByte(CP_ACP, 0, name.data(), w, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return false;
    out->assign(static_cast<size_t>(n), '\0');
    return WideCharToMultiByte(CP_ACP, 0, name.data(), w, &(*out)[0], n, nullptr, nullptr) == n;
  }

  std::unique_ptr<EnvLock> LockFile(const char* path, int wait_ms) override {
    LockSlot* slots = shared_lock_slots();
    size_t index = 0;
    if (!slots || !lock_slot_of(path, &index)) return nullptr;
    const uint64_t me = static_cast<uint64_t>(GetCurrentProcessId()) << 32 | GetCurrentThreadId();
    WindowsWaiter waiter;
    return lock_slot_for_file(&slots[index], me, wait_ms, &waiter);
  }

  int64_t Now() override { return static_cast<int64_t>(std::time(nullptr)); }

  bool LocalTime(int64_t t, struct tm* out) override {
    __time64_t tt = t;
    return _localtime64_s(out, &tt) == 0;
  }

  int64_t MonotonicMs() override { return static_cast<int64_t>(GetTickCount64()); }
  void SleepMs(int ms) override { Sleep(ms < 0 ? 0 : static_cast<DWORD>(ms)); }
  uint32_t ProcessId() override { return GetCurrentProcessId(); }
  uint32_t ThreadId() override { return GetCurrentThreadId(); }
  bool ThreadRuns(uint32_t pid, uint32_t tid) override { return thread_runs(pid, tid); }

  FileInfo Attributes(const char* path) override {
    FileInfo info;
    WIN32_FILE_ATTRIBUTE_DATA a;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &a)) return info;
    info.exists = true;
    info.is_dir = (a.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (a.dwFileAttributes & FILE_ATTRIBUTE_READONLY) info.flags |= FileInfo::kReadOnly;
    info.size = (static_cast<uint64_t>(a.nFileSizeHigh) << 32) | a.nFileSizeLow;
    int64_t since_1601 = static_cast<int64_t>(
        (static_cast<uint64_t>(a.ftLastWriteTime.dwHighDateTime) << 32) |
        a.ftLastWriteTime.dwLowDateTime);
    info.write_time = since_1601 - 116444736000000000LL;
    return info;
  }

  bool ProfileNames(const char* file, const char* section, std::string* out) override {
    // A list cut for want of room comes back cap - 2 (cap - 1 under Wine)
    // bytes long; a whole one is at least two bytes shorter than the buffer.
    for (DWORD cap = 4096; cap <= (1u << 22); cap *= 4) {
      out->assign(cap, '\0');
      DWORD n = GetPrivateProfileStringA(section, nullptr, "", &(*out)[0], cap, file);
      if (n + 2 < cap) {
        out->resize(n);
        return true;
      }
    }
    out->clear();
    return false;
  }

  bool ListFiles(const char* folder, const char* prefix, const char* suffix,
                 std::vector<std::string>* names) override {
    names->clear();
    std::string pattern = std::string(folder);
    if (!pattern.empty() && pattern.back() != '\\') pattern += '\\';
    pattern += prefix;
    pattern += '*';
    pattern += suffix;
    WIN32_FIND_DATAA d;
    HANDLE h = FindFirstFileExA(pattern.c_str(), FindExInfoBasic, &d, FindExSearchNameMatch, nullptr,
                                FIND_FIRST_EX_LARGE_FETCH);
    if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
      if (!(d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names->push_back(d.cFileName);
    } while (FindNextFileA(h, &d));
    FindClose(h);
    return true;
  }
};

}  // namespace

Env* BuiltinEnv() {
  static WindowsEnv env;
  return &env;
}

}  // namespace vx
