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
};

}  // namespace

Env* BuiltinEnv() {
  static WindowsEnv env;
  return &env;
}

}  // namespace vx
