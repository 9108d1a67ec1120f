#include "frame/env.h"

namespace vx {

Env* BuiltinEnv();  // env_windows.cc or env_posix.cc

namespace {
Env* g_env = nullptr;
}

Env* Env::Default() { return g_env ? g_env : BuiltinEnv(); }

Env* Env::Install(Env* env) {
  Env* prev = Default();
  g_env = env;
  return prev;
}

}  // namespace vx
