// The settings file VORNEX.ini in the host folder; the library never
// writes it.
//
// Values are what the system's profile-string reader gives (same values,
// same defaults, same refusal of a value that does not fit), but the file
// is not parsed at every use: the process keeps one snapshot of the whole
// file and reuses it while the file is unchanged. At every call the host
// folder is found again and the file's attributes (exists, size, last
// write time) are asked once, without opening it; any difference loads the
// whole file again before the call reads a value, so an edit, a new file
// and a removed file all take effect at the next call. File times can be
// coarse, so a snapshot taken less than 2 s after the file was last written
// is not trusted: the next call reads the file's bytes again and loads it
// anew unless they are the same.
//
// Safe to use from several threads. The snapshot is replaced whole, and
// each Settings value answers from one snapshot, never from a mix of two
// versions of the file: a load during which the file changed is repeated,
// and when the file keeps changing faster than it can be read, a call keeps
// to the last snapshot that was one version.
//
// A file saved as UTF-8 instead of GBK is logged once per load
// ("设置文件须存为 GBK (ANSI) 编码, 现为 UTF-8:" and its path) and read as
// the reader reads it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace vx {

// Section and key names (GBK at run time).
namespace ini {
extern const char kFileName[];        // "VORNEX.ini"
extern const char kPaths[];           // "路径"
extern const char kBlockPath[];       // "BLOCK_PATH"
extern const char kDataRoot[];        // "PATH"
extern const char kDataPath[];        // "DATA_PATH"
extern const char kInvPath[];         // "INV_PATH"
extern const char kMt4Path[];         // "MT4_PATH"
extern const char kTdx[];             // "通达信"
extern const char kBlockNames[];      // "板块名"
extern const char kDataNames[];       // "自定义数据名"
extern const char kFileNames[];       // "文件名"
extern const char kAccounts[];        // "投资账户"
}  // namespace ini

class SettingsSnapshot;

// One consistent view of VORNEX.ini: every read through one value answers
// from the same version of the file. Take one per call that reads several
// keys.
class Settings {
 public:
  // The settings as the file stands now (see the top of this file).
  static Settings Current();

  // Reads [section] key into out (cap bytes), or def when the file or the
  // key is missing. False, with out empty, when the value (or the default)
  // does not fit in cap - 1 bytes, or the settings path cannot be built: a
  // cut value would name another folder or file.
  bool read(const char* section, const char* key, const char* def, char* out, size_t cap) const;

  // The same for a key that is a number in decimal (a leading minus sign
  // when negative).
  bool read_n(const char* section, long long n, const char* def, char* out, size_t cap) const;

  // A folder of the [路径] section (a root, MT4_PATH, the TDX client's
  // folder) as read() gives it, with a backslash added when it ends without
  // one (a 0x5C byte inside a GBK character is no backslash; a final "/"
  // counts as one). An empty value stays empty: not set. False, with out
  // empty, as for read(), and also when the added backslash does not fit,
  // when the value ends in half a GBK character, or when it lacks its
  // backslash and names an existing file: a file is no folder to put files
  // in.
  bool read_folder(const char* key, const char* def, char* out, size_t cap) const;

  // The host folder the settings file was looked for in, with its
  // backslash: the default of every root. Empty when it could not be had.
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
  std::shared_ptr<const SettingsSnapshot> snap_;  // null: no settings path
};

// Settings::Current() and one read.
bool read_setting(const char* section, const char* key, const char* def, char* out, size_t cap);
bool read_folder_setting(const char* key, const char* def, char* out, size_t cap);

// Drops the snapshot held, so that the next call loads the file again
// (tests that put another environment in place).
void forget_settings();

}  // namespace vx
