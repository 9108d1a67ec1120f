// Builds alert files (ALERT.DAT) for the tests, the fuzz seeds and the
// benchmark.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vxt {

struct AlertRec {
  std::string security;  // SH600000
  int32_t time;
  std::string kind;
};

inline void put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A field of n bytes: the text, then zero bytes.
inline std::string field(const std::string& text, size_t n) {
  std::string f = text.substr(0, n);
  f.resize(n, '\0');
  return f;
}

// Header, kinds and the word after them. The bytes the host keeps for
// itself carry a pattern, so a rewrite that loses one shows.
inline std::string alert_head(const std::vector<std::string>& kinds, uint32_t count_field,
                              uint32_t first_word = 0x12345678, uint32_t word = 0xA1B2C3D4) {
  std::string s;
  put32(s, first_word);
  put32(s, count_field);
  for (size_t k = 0; k < kinds.size(); ++k) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>(0xE0 + k + i);
    s += field(kinds[k], 24);
    for (int i = 0; i < 118; ++i) s += static_cast<char>((k * 7 + i) & 0xFF);
  }
  put32(s, word);
  return s;
}

inline std::string alert_record(const AlertRec& r) {
  std::string s = field(r.security, 16);
  if (r.security.size() <= 8) s[12] = 'x';  // bytes past the key are not the key's
  put32(s, static_cast<uint32_t>(r.time));
  s += std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8);
  s += field(r.kind, 24);
  return s;
}

inline std::string alert_file(const std::vector<std::string>& kinds,
                              const std::vector<AlertRec>& recs) {
  std::string s = alert_head(kinds, static_cast<uint32_t>(kinds.size()));
  for (const AlertRec& r : recs) s += alert_record(r);
  return s;
}

}  // namespace vxt
