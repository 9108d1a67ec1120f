#include "frame/paths.h"

#include <cstring>

#include "frame/env.h"
#include "frame/log.h"
#include "frame/settings.h"

namespace vx {

namespace {

// A root of the [路径] section, with its final backslash; its default is
// the host folder.
bool root(const Settings& s, const char* key, char* out) {
  if (s.folder().empty()) return false;
  return s.read_folder(key, s.folder().c_str(), out, kPathCap);
}

bool numbered_name(const Settings& s, const char* section, long long n, const char* before,
                   const char* after, char* out) {
  // A long long prints in at most 20 characters, so with the short texts passed here the default
  // fits 64 bytes; n = 3 with "DATA" gives DATA3.
  char def[64];
  TextBuf(def, sizeof def).add(before).add_int(n).add(after);
  return s.read_n(section, n, def, out, kPathCap);
}

SelfDataPath finish_selfdata(char* buf, const char* data_root, const char* folder, const char* code,
                             bool is_index, bool make_folder = true) {
  TextBuf path(buf, kPathCap);
  path.add(data_root).add("userdata\\SelfData\\").add(folder);
  if (!path.ok()) return SelfDataPath::kTooLong;
  Env::DirResult made = make_folder ? Env::Default()->CreateDir(buf) : Env::DirResult::kExists;
  if (made == Env::DirResult::kMissingParent) {
    log_text2("make_selfdata_fn 建目录路径错误", buf);
    return SelfDataPath::kFolderNotMade;  // the folder path alone: an open of it fails
  }
  path.add("\\").add(full_form_code(code, is_index).c_str()).add(".dat");
  return path.ok() ? SelfDataPath::kBuilt : SelfDataPath::kTooLong;
}

SelfDataPath selfdata_fn(char* buf, const Settings& s, long long n, const char* code, bool is_index,
                         bool make_folder) {
  char base[kPathCap], folder[kPathCap];
  buf[0] = '\0';
  if (!root(s, ini::kDataRoot, base)) return SelfDataPath::kTooLong;
  if (!numbered_name(s, ini::kDataNames, n, "DATA", "", folder)) return SelfDataPath::kTooLong;
  return finish_selfdata(buf, base, folder, code, is_index, make_folder);
}

}  // namespace

// Each builder reads its keys from one snapshot of the settings, so a path
// never joins a root of one version of the file to a name of another.

bool block_path_by_number(char* buf, long long n) {
  char base[kPathCap], name[kPathCap];
  buf[0] = '\0';
  Settings s = Settings::Current();
  if (!root(s, ini::kBlockPath, base)) return false;
  if (!numbered_name(s, ini::kBlockNames, n, "自选股", "", name)) return false;
  return TextBuf(buf, kPathCap).add(base).add("userdata\\block\\").add(name).add(".BLK").ok();
}

bool block_path_by_name(char* buf, const char* block_name) {
  char base[kPathCap], name[kPathCap];
  buf[0] = '\0';
  Settings s = Settings::Current();
  if (!root(s, ini::kBlockPath, base)) return false;
  // The name is both key and default, so a block without an entry goes by its own name.
  if (!s.read(ini::kBlockNames, block_name, block_name, name, sizeof name)) return false;
  return TextBuf(buf, kPathCap).add(base).add("userdata\\block\\").add(name).add(".BLK").ok();
}

SelfDataPath make_selfdata_fn(char* buf, long long n, const char* code, bool is_index) {
  return selfdata_fn(buf, Settings::Current(), n, code, is_index, true);
}

SelfDataPath make_selfdata_fn(char* buf, const Settings& s, long long n, const char* code, bool is_index) {
  return selfdata_fn(buf, s, n, code, is_index, true);
}

SelfDataPath selfdata_fn_path(char* buf, const Settings& s, long long n, const char* code, bool is_index) {
  SelfDataPath built = selfdata_fn(buf, s, n, code, is_index, false);
  if (built != SelfDataPath::kBuilt) buf[0] = '\0';
  return built;
}

SelfDataPath make_selfdata_fn_by_name(char* buf, const char* folder, const char* code, bool is_index) {
  char base[kPathCap];
  buf[0] = '\0';
  if (!root(Settings::Current(), ini::kDataRoot, base)) return SelfDataPath::kTooLong;
  return finish_selfdata(buf, base, folder, code, is_index);
}

bool data_file_path(char* buf, long long n) {
  char base[kPathCap], name[kPathCap];
  buf[0] = '\0';
  Settings s = Settings::Current();
  if (!root(s, ini::kDataPath, base)) return false;
  // The default carries the extension, as no suffix is added below: 5 gives 5.dat, while a
  // configured value must bring its own.
  if (!numbered_name(s, ini::kFileNames, n, "", ".dat", name)) return false;
  return TextBuf(buf, kPathCap).add(base).add(name).ok();
}

bool account_file_path(char* buf, long long n) {
  char base[kPathCap], name[kPathCap];
  buf[0] = '\0';
  Settings s = Settings::Current();
  if (!root(s, ini::kInvPath, base)) return false;
  if (!numbered_name(s, ini::kAccounts, n, "账户", ".inv", name)) return false;
  return TextBuf(buf, kPathCap).add(base).add("USERDATA\\SELF\\").add(name).ok();
}

const char* market_prefix(const char* code, bool is_index, PrefixForm form) {
  size_t len = std::strlen(code);
  bool nine_up = static_cast<unsigned char>(code[0]) >= '9';
  switch (form) {
    case PrefixForm::kFull:
      if (is_index) {
        if (nine_up) return "B$";
        // strcmp orders codes byte by byte: index 000001 gives SH, 399006 gives SZ.
        return std::strcmp(code, "399001") < 0 ? "SH" : "SZ";
      }
      // Length is tested before the first digit, so a five-digit code that starts with 9 is still
      // HK and not B$.
      if (len <= 5) return "HK";
      if (nine_up) return "B$";
      return std::strcmp(code, "600000") >= 0 ? "SH" : "SZ";
    case PrefixForm::kBlock:
      if (len <= 5) return "HK";
      return std::strcmp(code, "600000") < 0 ? "SZ" : "SH";
    case PrefixForm::kExchange:
    default:
      // No length test in this form: 00700 sorts below 600000 and gives SZ, where the block form
      // gives HK.
      return std::strcmp(code, "600000") < 0 ? "SZ" : "SH";
  }
}

std::string full_form_code(const char* code, bool is_index) {
  return std::string(market_prefix(code, is_index, PrefixForm::kFull)) + code;
}

std::string block_form_code(const char* code) {
  return std::string(market_prefix(code, false, PrefixForm::kBlock)) + code;
}

std::string exchange_form_code(const char* code) {
  return std::string(market_prefix(code, false, PrefixForm::kExchange)) + code;
}

bool fb_state_path(char* buf, const char* code, bool is_index) {
  // kFolderNotMade also counts as true; buf then holds only the folder, and the failure shows when
  // the caller opens it.
  return make_selfdata_fn_by_name(buf, "VORNEX_FB", code, is_index) != SelfDataPath::kTooLong;
}

bool history_file_path(char* buf, const char* folder, const char* symbol, int minutes) {
  buf[0] = '\0';
  if (!is_plain_name(symbol)) return false;
  return TextBuf(buf, kPathCap).add(folder).add(symbol).add_int(minutes).add(".HST").ok();
}

bool client_config_path(char* buf, const char* folder) {
  return TextBuf(buf, kPathCap).add(folder).add("connect.cfg").ok();
}

}  // namespace vx
