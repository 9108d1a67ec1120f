#include "frame/settings.h"

#include <cstdio>

#include "frame/env.h"
#include "frame/paths.h"
#include "frame/text.h"

namespace vx {
namespace ini {
const char kFileName[] = "VORNEX.ini";
const char kPaths[] = "路径";
const char kBlockPath[] = "BLOCK_PATH";
const char kDataRoot[] = "PATH";
const char kDataPath[] = "DATA_PATH";
const char kInvPath[] = "INV_PATH";
const char kMt4Path[] = "MT4_PATH";
const char kTdx[] = "通达信";
const char kBlockNames[] = "板块名";
const char kDataNames[] = "自定义数据名";
const char kFileNames[] = "文件名";
const char kAccounts[] = "投资账户";
}  // namespace ini

bool read_setting(const char* section, const char* key, const char* def, char* out, size_t cap) {
  if (cap == 0) return false;
  out[0] = '\0';
  char file[kPathCap];
  if (!settings_path(file, ini::kFileName)) return false;
  bool fits = false;
  Env::Default()->ProfileString(file, section, key, def, out, cap, &fits);
  if (!fits) {
    out[0] = '\0';
    return false;
  }
  return true;
}

bool read_setting_n(const char* section, long long n, const char* def, char* out, size_t cap) {
  char key[32];
  std::snprintf(key, sizeof key, "%lld", n);
  return read_setting(section, key, def, out, cap);
}

}  // namespace vx
