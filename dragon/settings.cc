#include "dragon/settings.h"

namespace qm {

const char kSettingsFile[] = "QUMAT.ini";
const char kSection[] = "接口";
const char kHostKey[] = "data_interface_host";
const char kTokenKey[] = "access_token";
const char kDefaultToken[] = "qorvlantu";

namespace {

const char kSectionUtf8[] = u8"接口";
const char kUtf8Mark[] = "\xEF\xBB\xBF";

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

bool saved_as_utf8(std::string_view text) {
  if (text.substr(0, 3) == kUtf8Mark) return true;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.size() < 2 || line.front() != '[') continue;
    size_t close = line.find(']');
    if (close != std::string_view::npos && trim(line.substr(1, close - 1)) == kSectionUtf8)
      return true;
  }
  return false;
}

std::string utf8_settings_note(const std::string& path) {
  return "QUMAT: " + path +
         " 是 UTF-8 编码，读不出其中的设置，现按没有设置处理（SORTING 不下载龙虎榜，都回答 0）。"
         "请用记事本把它另存为 ANSI（GBK）编码。";
}

}  // namespace qm
