#include "host/messages.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace th {
namespace {
std::atomic<Lang> g_lang{Lang::kChinese};
}  // namespace

void set_lang(Lang lang) { g_lang.store(lang); }
Lang lang() { return g_lang.load(); }

Lang lang_from_environment() {
  const char* v = std::getenv("VXHOST_LANG");
  if (v && (v[0] == 'e' || v[0] == 'E') && (v[1] == 'n' || v[1] == 'N') && v[2] == 0) {
    return Lang::kEnglish;
  }
  return Lang::kChinese;
}

const char* text(const Msg& m) { return lang() == Lang::kEnglish ? m.en : m.zh; }

std::string say(const Msg& m, ...) {
  const char* format = text(m);
  va_list ap;
  va_start(ap, m);
  // The measuring call uses up ap, so the writing call needs its own copy.
  va_list again;
  va_copy(again, ap);
  int n = std::vsnprintf(nullptr, 0, format, ap);
  va_end(ap);
  std::string out;
  if (n > 0) {
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), format, again);
    out.assign(buf.data(), static_cast<size_t>(n));
  }
  va_end(again);
  return out;
}

bool fail(std::string* error, const std::string& why) {
  *error = why;
  return false;
}

}  // namespace th
