// Native builds of the plain code: only what its tests and fuzzers need.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "frame/env.h"

namespace vx {
namespace {

class PosixEnv : public Env {
 public:
  bool ExecutablePath(char* buf, size_t cap) override {
    ssize_t n = readlink("/proc/self/exe", buf, cap);
    if (n <= 0 || static_cast<size_t>(n) >= cap) return false;
    buf[n] = '\0';
    return true;
  }

  size_t ProfileString(const char*, const char*, const char*, const char* def, char* out,
                       size_t cap, bool* fits) override {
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

  FILE* Open(const char* path, const char* mode) override { return std::fopen(path, mode); }
  size_t Write(const void* data, size_t size, FILE* f) override {
    return std::fwrite(data, 1, size, f);
  }
  int Close(FILE* f) override { return std::fclose(f); }
  bool Rename(const char* from, const char* to) override { return std::rename(from, to) == 0; }
  bool Remove(const char* path) override { return std::remove(path) == 0; }
  int64_t Now() override { return static_cast<int64_t>(std::time(nullptr)); }
  bool LocalTime(int64_t t, struct tm* out) override {
    time_t tt = static_cast<time_t>(t);
    return localtime_r(&tt, out) != nullptr;
  }
  int64_t MakeLocalTime(struct tm* fields) override { return static_cast<int64_t>(mktime(fields)); }

  // ---- Settings snapshot support. ----

  FileInfo Attributes(const char* path) override {
    FileInfo info;
    struct stat st;
    if (stat(path, &st) != 0) return info;
    info.exists = true;
    info.is_dir = S_ISDIR(st.st_mode);
    info.size = static_cast<uint64_t>(st.st_size);
    info.write_time = static_cast<int64_t>(st.st_mtim.tv_sec) * 10000000 + st.st_mtim.tv_nsec / 100;
    return info;
  }

  // Like ProfileString above, no file holds anything here.
  bool ProfileNames(const char*, const char*, std::string* out) override {
    out->clear();
    return true;
  }

  // ---- End of settings snapshot support. ----
};

}  // namespace

Env* BuiltinEnv() {
  static PosixEnv env;
  return &env;
}

}  // namespace vx
