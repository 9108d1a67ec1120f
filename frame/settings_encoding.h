// Telling a settings file saved as UTF-8 from one saved in the host's code
// page (GBK). The profile-string reader takes a UTF-8 file for GBK, so its
// Chinese sections are never found and every key reads as its default.
#pragma once

#include <string>

namespace vx {

// True when the first bytes of a settings file show that it was saved as
// UTF-8: the UTF-8 byte-order mark at the start, or a section line
// ("[name]", blanks allowed around the name) whose name is the UTF-8 form
// of one of the library's Chinese section names.
bool settings_look_utf8(const std::string& head);

}  // namespace vx
