/*
 * Keeps one process-wide Env pointer, with BuiltinEnv standing in while it is null.
 */
#include "frame/env.h"

namespace vx {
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
