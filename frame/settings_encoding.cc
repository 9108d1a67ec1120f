#include "frame/settings_encoding.h"

namespace vx {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The text between the brackets of a section line, without the blanks
// around it; false when the line is no section line.
bool section_name(std::string_view line, std::string_view* name) {
  size_t i = 0;
  while (i < line.size() && is_blank(line[i])) ++i;
  if (i == line.size() || line[i] != '[') return false;
  ++i;
  size_t close = line.find(']', i);
  if (close == std::string_view::npos) return false;
  size_t end = close;
  while (i < end && is_blank(line[i])) ++i;
  while (end > i && is_blank(line[end - 1])) --end;
  *name = line.substr(i, end - i);
  return true;
}

}  // namespace

bool saved_as_utf8(std::string_view text, std::initializer_list<std::string_view> utf8_sections) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") return true;
  std::string_view name;
  while (!text.empty()) {
    size_t end = text.find('\n');
    if (section_name(text.substr(0, end), &name)) {
      for (std::string_view s : utf8_sections)
        if (name == s) return true;
    }
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return false;
}

bool settings_look_utf8(const std::string& head) {
  // The UTF-8 bytes of the section names (the sources' own literals turn
  // into GBK when compiled).
  return saved_as_utf8(head, {
                                 "\xE8\xB7\xAF\xE5\xBE\x84",
                                 "\xE6\x9D\xBF\xE5\x9D\x97\xE5\x90\x8D",
                                 "\xE8\x87\xAA\xE5\xAE\x9A\xE4\xB9\x89\xE6\x95\xB0\xE6\x8D\xAE"
                                 "\xE5\x90\x8D",
                                 "\xE6\x96\x87\xE4\xBB\xB6\xE5\x90\x8D",
                                 "\xE6\x8A\x95\xE8\xB5\x84\xE8\xB4\xA6\xE6\x88\xB7",
                             });
}

}  // namespace vx
