#include "frame/env.h"

namespace vx {

Env* BuiltinEnv();  // env_windows.cc or env_posix.cc

namespace {
Env* g_env = nullptr;
}

bool Env::AppendText(const char* path, const char* text, size_t n) {
  FILE* f = Open(path, "a+t");
  if (!f) return false;
  bool ok = Write(text, n, f) == n;
  return Close(f) == 0 && ok;
}

// ---- Settings snapshot support: base versions. ----

Env::FileInfo Env::Attributes(const char* path) {
  FileInfo info;
  info.exists = PathExists(path);
  info.write_time = Now() * 10000000;
  return info;
}

bool Env::ProfileNames(const char*, const char*, std::string*) { return false; }

// ---- End of settings snapshot support. ----

Env* Env::Default() { return g_env ? g_env : BuiltinEnv(); }

Env* Env::Install(Env* env) {
  Env* prev = Default();
  g_env = env;
  return prev;
}

}  // namespace vx
