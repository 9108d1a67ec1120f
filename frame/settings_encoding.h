// Telling a settings file saved as UTF-8 from one saved in the host's code
// page (GBK). The profile-string reader takes a UTF-8 file for GBK, so its
// Chinese sections are never found and every key reads as its default.
// Both libraries check their settings files (VORNEX.ini, QUMAT.ini) here.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace vx {

// True when the bytes of a settings file (all of it, or its start) show
// that it was saved as UTF-8: the UTF-8 byte-order mark at the start, or a
// section line ("[name]", blanks allowed around the name) whose name is
// one of utf8_sections, the UTF-8 forms of the file's Chinese section
// names.
bool saved_as_utf8(std::string_view text, std::initializer_list<std::string_view> utf8_sections);

// The same for VORNEX.ini, whose Chinese sections are "路径", "板块名",
// "自定义数据名", "文件名" and "投资账户".
bool settings_look_utf8(const std::string& head);

}  // namespace vx
