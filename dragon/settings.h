// QUMAT.ini, the settings file beside the host program: its names, and the
// test that tells a file saved as UTF-8 from one in the host's code page.
#pragma once

#include <string>
#include <string_view>

namespace qm {

extern const char kSettingsFile[];  // "QUMAT.ini"
extern const char kSection[];       // "接口", in the host's code page
extern const char kHostKey[];       // "data_interface_host"
extern const char kTokenKey[];      // "access_token"
extern const char kDefaultToken[];  // "qorvlantu"

// True when the bytes of a settings file were saved as UTF-8 instead of in
// the host's code page: they begin with the UTF-8 byte-order mark, or a
// section line ("[name]", blanks around the name allowed) names the section
// by the UTF-8 form of its Chinese name. The system's profile reader finds
// none of the settings of such a file, so it reads as if absent.
bool saved_as_utf8(std::string_view text);

// The line that says so about the file at path, in the host's code page.
std::string utf8_settings_note(const std::string& path);

}  // namespace qm
