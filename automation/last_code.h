// The security code of a window export's previous call, so the export acts
// once per change of security.
#pragma once

#include <cstring>

namespace vx {

struct LastCode {
  static constexpr size_t kCap = 52;  // 51 characters and the terminator
  char text[kCap] = {};

  // A code longer than the record holds never counts as the same.
  bool same_as(const char* code) const {
    return std::strlen(code) < kCap && std::strcmp(code, text) == 0;
  }
  void remember(const char* code) {
    size_t n = std::strlen(code);
    if (n >= kCap) n = kCap - 1;
    std::memcpy(text, code, n);
    text[n] = '\0';
  }
};

}  // namespace vx
