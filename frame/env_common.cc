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

Env* Env::Default() { return g_env ? g_env : BuiltinEnv(); }

Env* Env::Install(Env* env) {
  Env* prev = Default();
  g_env = env;
  return prev;
}

}  // namespace vx
