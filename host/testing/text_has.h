// A check the host's and vxhost's tests make on the texts they get back
// (messages, command output, dumps). Header only: the plain tests that
// build natively include it without the Windows-only test fixtures.
#pragma once

#include <string>

namespace th {

// True when piece occurs anywhere in text (an empty piece always does).
inline bool has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

}  // namespace th
