#include "frame/settings_encoding.h"


namespace vx {
namespace {

// The UTF-8 bytes of "路径", "板块名", "自定义数据名", "文件名" and "投资账户"
// (the sources' own literals turn into GBK when compiled).
const char* const kUtf8Sections[] = {
    "\xE8\xB7\xAF\xE5\xBE\x84",
    "\xE6\x9D\xBF\xE5\x9D\x97\xE5\x90\x8D",
    "\xE8\x87\xAA\xE5\xAE\x9A\xE4\xB9\x89\xE6\x95\xB0\xE6\x8D\xAE\xE5\x90\x8D",
    "\xE6\x96\x87\xE4\xBB\xB6\xE5\x90\x8D",
    "\xE6\x8A\x95\xE8\xB5\x84\xE8\xB4\xA6\xE6\x88\xB7",
};

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The text between the brackets of a section line, without the blanks
// around it; false when the line is no section line.
bool section_name(const char* line, size_t n, std::string* name) {
  size_t i = 0;
  while (i < n && is_blank(line[i])) ++i;
  if (i == n || line[i] != '[') return false;
  ++i;
  size_t close = i;
  while (close < n && line[close] != ']') ++close;
  if (close == n) return false;
  size_t end = close;
  while (i < end && is_blank(line[i])) ++i;
  while (end > i && is_blank(line[end - 1])) --end;
  name->assign(line + i, end - i);
  return true;
}

}  // namespace

bool settings_look_utf8(const std::string& head) {
  if (head.compare(0, 3, "\xEF\xBB\xBF") == 0) return true;
  std::string name;
  size_t at = 0;
  while (at < head.size()) {
    size_t end = head.find('\n', at);
    if (end == std::string::npos) end = head.size();
    if (section_name(head.data() + at, end - at, &name)) {
      for (const char* s : kUtf8Sections)
        if (name == s) return true;
    }
    at = end + 1;
  }
  return false;
}

}  // namespace vx
