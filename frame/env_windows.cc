#include <windows.h>

#include <cstring>
#include <string>

#include "frame/env.h"

namespace vx {
namespace {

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

  FILE* Open(const char* path, const char* mode) override { return std::fopen(path, mode); }
  size_t Write(const void* data, size_t size, FILE* f) override {
    return std::fwrite(data, 1, size, f);
  }
  int Close(FILE* f) override { return std::fclose(f); }

  // The log appends an entry per call; opening the file through the system
  // directly costs a fraction of a C runtime stream under Wine.
  bool AppendText(const char* path, const char* text, size_t n) override {
    std::string crlf;
    crlf.reserve(n + 16);
    for (size_t i = 0; i < n; ++i) {
      if (text[i] == '\n') crlf += '\r';
      crlf += text[i];
    }
    HANDLE h = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD done = 0;
    BOOL ok = WriteFile(h, crlf.data(), static_cast<DWORD>(crlf.size()), &done, nullptr);
    CloseHandle(h);
    return ok && done == crlf.size();
  }

  bool Rename(const char* from, const char* to) override {
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  }
  bool Remove(const char* path) override { return DeleteFileA(path) != 0; }

  int64_t Now() override { return static_cast<int64_t>(std::time(nullptr)); }

  bool LocalTime(int64_t t, struct tm* out) override {
    __time64_t tt = t;
    return _localtime64_s(out, &tt) == 0;
  }

  int64_t MakeLocalTime(struct tm* fields) override {
    return static_cast<int64_t>(_mktime64(fields));
  }

  // ---- Settings snapshot support. ----

  FileInfo Attributes(const char* path) override {
    FileInfo info;
    WIN32_FILE_ATTRIBUTE_DATA a;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &a)) return info;
    info.exists = true;
    info.is_dir = (a.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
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

  // ---- End of settings snapshot support. ----
};

}  // namespace

Env* BuiltinEnv() {
  static WindowsEnv env;
  return &env;
}

}  // namespace vx
