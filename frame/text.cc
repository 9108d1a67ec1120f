#include "frame/text.h"

#include <cstdio>
#include <cstring>

namespace vx {

size_t gbk_cut_length(const char* s, size_t n, size_t limit) {
  if (n <= limit) return n;
  size_t i = 0;
  while (i < limit) {
    size_t w = (is_gbk_lead(static_cast<unsigned char>(s[i])) && i + 1 < n) ? 2 : 1;
    // For B0 A1 41 and limit 1 the first character needs two bytes, so the cut is at 0; limit 2
    // gives 2.
    if (i + w > limit) break;
    i += w;
  }
  return i;
}

bool copy_cut(char* dst, size_t cap, const char* src) {
  if (cap == 0) return false;
  size_t n = std::strlen(src);
  size_t k = gbk_cut_length(src, n, cap - 1);
  std::memcpy(dst, src, k);
  dst[k] = '\0';
  return k == n;
}

TextBuf::TextBuf(char* buf, size_t cap) : buf_(buf), cap_(cap), ok_(cap > 0) {
  if (cap_ > 0) buf_[0] = '\0';
}

void TextBuf::fail() {
  ok_ = false;
  len_ = 0;
  if (cap_ > 0) buf_[0] = '\0';
}

TextBuf& TextBuf::add(const char* s, size_t n) {
  if (!ok_) return *this;
  // Equality fails too, as the terminator needs a byte: a cap of 4 holds three characters.
  if (n >= cap_ - len_) {
    fail();
    return *this;
  }
  std::memcpy(buf_ + len_, s, n);
  len_ += n;
  buf_[len_] = '\0';
  return *this;
}

TextBuf& TextBuf::add(const char* s) { return add(s, std::strlen(s)); }

TextBuf& TextBuf::add_int(long long v) {
  char num[32];
  int n = std::snprintf(num, sizeof num, "%lld", v);
  return add(num, static_cast<size_t>(n));
}

namespace {

char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string fold_case(const char* s, size_t n) {
  std::string out(s, n);
  for (size_t i = 0; i < n; ++i) {
    if (is_gbk_lead(static_cast<unsigned char>(s[i])) && i + 1 < n)
      ++i;  // the trail byte stays as it is
    else
      out[i] = lower_ascii(s[i]);
  }
  return out;
}

bool same_folded(const char* a, size_t na, const char* b, size_t nb) {
  if (na != nb) return false;
  for (size_t i = 0; i < na; ++i) {
    if (is_gbk_lead(static_cast<unsigned char>(a[i])) && i + 1 < na) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      ++i;
    } else if (lower_ascii(a[i]) != lower_ascii(b[i])) {
      return false;
    }
  }
  return true;
}

long last_char_index(const char* s, char ch) {
  long found = -1;
  for (long i = 0; s[i];) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (is_gbk_lead(c) && s[i + 1]) {
      i += 2;
      continue;
    }
    if (s[i] == ch) found = i;
    ++i;
  }
  return found;
}

bool is_plain_name(const char* name) {
  if (!name || !name[0]) return false;
  bool only_dots = true;
  for (size_t i = 0; name[i];) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (is_gbk_lead(c)) {
      if (!name[i + 1]) return false;  // a lead byte with no trail byte
      only_dots = false;
      i += 2;
      continue;
    }
    // c is not zero here; strchr would find a zero in its own terminator.
    if (c < 0x20 || std::strchr("\\/:<>\"|?*", c)) return false;
    if (c == '.' && name[i + 1] == '.') return false;
    if (c != '.') only_dots = false;
    ++i;
  }
  return !only_dots;
}

}  // namespace vx
