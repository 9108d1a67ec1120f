#include "frame/settings.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "frame/env.h"
#include "frame/log.h"
#include "frame/host_files.h"
#include "frame/settings_snapshot.h"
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

namespace {

const char kUtf8File[] = "设置文件须存为 GBK (ANSI) 编码, 现为 UTF-8:";

// Loads of a file that keeps changing while it is read, with and without an
// earlier snapshot to fall back on.
constexpr int kLoadAttempts = 4;
constexpr int kLoadAttemptsAlone = 32;

// The snapshot in use, replaced whole; the lock guards only the pointer,
// never a load.
std::mutex g_mutex;
std::shared_ptr<const SettingsSnapshot> g_snapshot;

std::shared_ptr<const SettingsSnapshot> held() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_snapshot;
}

bool ends_in_separator(const char* s, size_t n) {
  return s[n - 1] == '/' || last_char_index(s, '\\') == static_cast<long>(n) - 1;
}

// True when the text ends in a GBK lead byte without its second byte.
bool ends_in_half_character(const char* s, size_t n) {
  size_t i = 0;
  while (i + 1 < n) i += is_gbk_lead(static_cast<unsigned char>(s[i])) ? 2 : 1;
  return i == n - 1 && is_gbk_lead(static_cast<unsigned char>(s[i]));
}

}  // namespace

Settings Settings::Current() {
  Settings s;
  char folder[kPathCap], file[kPathCap];
  if (!host_folder(folder)) return s;
  s.folder_ = folder;
  if (!host_file_path(file, folder, ini::kFileName)) return s;
  std::string path = file;
  Env::FileInfo now = Env::Default()->Attributes(file);
  std::shared_ptr<const SettingsSnapshot> snap = held();
  if (!snap || !snap->still_holds(path, now)) {
    // A file that never held still while it was read may have given a mix
    // of versions: a call that has an earlier snapshot of one version keeps
    // to it (the next call reads the file again); one that has none tries
    // longer.
    bool fallback = snap && snap->is_for(path) && snap->steady();
    std::shared_ptr<const SettingsSnapshot> fresh =
        SettingsSnapshot::Load(path, fallback ? kLoadAttempts : kLoadAttemptsAlone);
    if (fresh->looks_utf8()) log_text2(kUtf8File, file);
    if (fresh->steady() || !fallback) {
      std::lock_guard<std::mutex> lock(g_mutex);
      g_snapshot = fresh;
      snap = std::move(fresh);
    }
  }
  s.snap_ = std::move(snap);
  return s;
}

bool Settings::read(const char* section, const char* key, const char* def, char* out,
                    size_t cap) const {
  if (cap == 0) return false;
  out[0] = '\0';
  return snap_ && snap_->read(section, key, def, out, cap);
}

bool Settings::read_n(const char* section, long long n, const char* def, char* out,
                      size_t cap) const {
  char key[32];
  std::snprintf(key, sizeof key, "%lld", n);
  return read(section, key, def, out, cap);
}

bool Settings::read_folder(const char* key, const char* def, char* out, size_t cap) const {
  if (!read(ini::kPaths, key, def, out, cap)) return false;
  size_t n = std::strlen(out);
  if (n == 0 || ends_in_separator(out, n)) return true;
  // Half a character at the end would take the added backslash as its
  // second byte.
  bool fits = !ends_in_half_character(out, n) && n + 1 < cap;
  Env::FileInfo info;
  if (fits) info = Env::Default()->Attributes(out);
  if (!fits || (info.exists && !info.is_dir)) {
    out[0] = '\0';
    return false;
  }
  out[n] = '\\';
  out[n + 1] = '\0';
  return true;
}

bool read_setting(const char* section, const char* key, const char* def, char* out, size_t cap) {
  return Settings::Current().read(section, key, def, out, cap);
}

bool read_folder_setting(const char* key, const char* def, char* out, size_t cap) {
  return Settings::Current().read_folder(key, def, out, cap);
}

void forget_settings() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_snapshot.reset();
}

}  // namespace vx
