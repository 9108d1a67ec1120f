#include "frame/env.h"

namespace vx {

Env* BuiltinEnv();  // env_windows.cc or env_posix.cc

namespace {
Env* g_env = nullptr;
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
