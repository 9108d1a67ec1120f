// The settings file VORNEX.ini in the host folder, read afresh at every use
// through the system's profile-string reader; the library never writes it.
#pragma once

#include <cstddef>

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

// Reads [section] key of VORNEX.ini into out (cap bytes), or def when the
// file or the key is missing. False, with out empty, when the value (or the
// default) does not fit in cap - 1 bytes, or the settings path cannot be
// built: a cut value would name another folder or file.
bool read_setting(const char* section, const char* key, const char* def, char* out, size_t cap);

// The same for a key that is a number in decimal (a leading minus sign when
// negative).
bool read_setting_n(const char* section, long long n, const char* def, char* out, size_t cap);

}  // namespace vx
