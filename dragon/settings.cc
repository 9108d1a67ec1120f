/*
 * Holds the names used to read the settings file, hands the UTF-8 test to the vx helper with the
 * section's UTF-8 name, and builds the warning text.
 */
#include "dragon/settings.h"

#include "frame/settings_encoding.h"

namespace qm {

const char kSettingsFile[] = "QUMAT.ini";
const char kSection[] = "接口";
const char kHostKey[] = "data_interface_host";
const char kTokenKey[] = "access_token";
const char kDefaultToken[] = "qorvlantu";

bool saved_as_utf8(std::string_view text) { return vx::saved_as_utf8(text, {u8"接口"}); }

std::string utf8_settings_note(const std::string& path) {
  return "QUMAT: " + path +
         " 是 UTF-8 编码，读不出其中的设置，现按没有设置处理（SORTING 不下载龙虎榜，都回答 0）。"
         "请用记事本把它另存为 ANSI（GBK）编码。";
}

}  // namespace qm
