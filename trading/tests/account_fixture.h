// Investment account files for the trading tests: entries built field by
// field at their offsets, and a whole file of them behind a header.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace account_fixture {

// One 44-byte entry. The two bytes before the code are not read: they hold
// letters, so a reader that took them for the code would be seen.
inline std::string entry(const char* code, int32_t kind, int64_t time, double price = 0,
                         double amount = 0, double rate = 0) {
  std::string e(44, '\0');
  e[0] = 'x';
  e[1] = 'y';
  std::memcpy(&e[2], code, std::min<size_t>(std::strlen(code), 10));
  const int32_t t = static_cast<int32_t>(time);
  std::memcpy(&e[12], &kind, 4);
  std::memcpy(&e[16], &t, 4);
  std::memcpy(&e[20], &price, 8);
  std::memcpy(&e[28], &amount, 8);
  std::memcpy(&e[36], &rate, 8);
  return e;
}

// The bytes of an account file: the 520-byte header (filler, never read),
// then the entries.
inline std::string account(const std::vector<std::string>& entries) {
  std::string f(520, '\x5a');
  for (const auto& e : entries) f += e;
  return f;
}

}  // namespace account_fixture
