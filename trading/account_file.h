// The host's investment account file, as far as the library reads it: a
// 520-byte header (not read) followed by 44-byte entries to the end of the
// file. The decoder works on plain byte buffers so that anything that looks
// at account files (the exports, a file inspector) shares one reading.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vx {

constexpr size_t kAccountHeaderSize = 520;
constexpr size_t kAccountEntrySize = 44;
constexpr size_t kAccountCodeSize = 10;

// One entry, decoded field by field (little-endian on disk).
struct AccountEntry {
  char entry_code[kAccountCodeSize];  // bytes 2..11; not terminated
  int32_t entry_kind;                 // 12: only kinds 2 and 3 are used
  int32_t entry_time;                 // 16: seconds since 1970 (UTC)
  double entry_price;                 // 20
  double entry_amount;                // 28
  double entry_rate;                  // 36
};

// Decodes the entry that starts at p (kAccountEntrySize bytes).
AccountEntry decode_account_entry(const unsigned char* p);

// Decodes the whole entries of a buffer that holds entry bytes only (the
// header already skipped), calling fn(const AccountEntry&) for each in
// order. A partial entry at the end is ignored. Returns the number of whole
// entries.
template <class Fn>
size_t for_each_account_entry(const unsigned char* data, size_t n, Fn&& fn) {
  size_t whole = n / kAccountEntrySize;
  for (size_t i = 0; i < whole; ++i) fn(decode_account_entry(data + i * kAccountEntrySize));
  return whole;
}

// The same for the bytes of a whole account file: nothing (0) when the
// buffer is shorter than the header.
template <class Fn>
size_t for_each_account_file_entry(const unsigned char* file, size_t n, Fn&& fn) {
  if (n < kAccountHeaderSize) return 0;
  return for_each_account_entry(file + kAccountHeaderSize, n - kAccountHeaderSize, fn);
}

// True when the entry belongs to the security `label`: its first k code
// bytes equal the k characters of the label. A label longer than the code
// field never matches.
bool account_code_matches(const AccountEntry& e, const char* label);

}  // namespace vx
