// Bounded texts in fixed buffers, and the GBK character rules the libraries
// need (a double-byte character is never split, a separator never matches
// across its two bytes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vx {

// Paths are joined into buffers of this size (the system's path limit,
// terminator included).
constexpr size_t kPathCap = 260;

// First byte of a GBK double-byte character.
inline bool is_gbk_lead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// The largest length <= limit at which text s (n bytes) can be cut without
// splitting a double-byte character.
size_t gbk_cut_length(const char* s, size_t n, size_t limit);

// Copies the zero-terminated src into dst (cap bytes, cap >= 1), cut at a
// character boundary when it does not fit; always terminates. True when the
// whole text was copied.
bool copy_cut(char* dst, size_t cap, const char* src);

// Appends pieces to a caller's buffer. Once a piece does not fit, the
// builder is failed for good and the buffer holds an empty text, so a path
// that is too long can never name another, shorter file.
class TextBuf {
 public:
  TextBuf(char* buf, size_t cap);
  TextBuf& add(const char* s);
  TextBuf& add(const char* s, size_t n);
  TextBuf& add_int(long long v);
  bool ok() const { return ok_; }
  size_t size() const { return len_; }

 private:
  void fail();
  char* buf_;
  size_t cap_;
  size_t len_ = 0;
  bool ok_;
};

// The form in which names are compared without regard to case: ASCII
// letters in lower case, every GBK double-byte character kept whole (its
// trail byte is never taken for a letter, so 丄 81 41 and 乤 81 61 stay two
// characters), every other byte as it is.
std::string fold_case(const char* s, size_t n);
inline std::string fold_case(const std::string& s) { return fold_case(s.data(), s.size()); }

// True when a and b are the same text but for the case of ASCII letters,
// as fold_case compares them.
bool same_folded(const char* a, size_t na, const char* b, size_t nb);
inline bool same_folded(const std::string& a, const std::string& b) {
  return same_folded(a.data(), a.size(), b.data(), b.size());
}

// Byte offset of the last occurrence of byte ch in s that is not the second
// byte of a double-byte character, or -1.
long last_char_index(const char* s, char ch);

// True when name can be used as a single file or folder name inside a
// folder: not empty, no path separator, drive colon or ".." component, no
// control character and none of <>"|?*, and not a name of dots alone.
// Walks GBK characters, so a trail byte 0x5C inside a Chinese character is
// not taken for a backslash.
bool is_plain_name(const char* name);

}  // namespace vx
