// The security code of a window export's previous call, so the export acts
// once per change of security. Safe for calls from several threads: the
// test and the change are one step, so two calls for the same new code
// never both act.
#pragma once

#include <cstring>
#include <mutex>

namespace vx {

class LastCode {
 public:
  static constexpr size_t kCap = 52;  // 51 characters and the terminator

  // True when code differs from the remembered one, which it then becomes
  // (cut to 51 characters); false when it is the same. A code longer than
  // the record holds never counts as the same.
  bool take(const char* code) {
    std::lock_guard<std::mutex> hold(mu_);
    size_t n = std::strlen(code);
    if (n < kCap && std::strcmp(code, text_) == 0) return false;
    if (n >= kCap) n = kCap - 1;
    std::memcpy(text_, code, n);
    text_[n] = '\0';
    return true;
  }

 private:
  std::mutex mu_;
  char text_[kCap] = {};
};

}  // namespace vx
