#include "trading/account_file.h"

#include <cstring>

namespace vx {

AccountEntry decode_account_entry(const unsigned char* p) {
  // Both targets are little-endian, as the file is: the fields are copied
  // byte for byte (the record is not aligned for direct access).
  AccountEntry e;
  std::memcpy(e.entry_code, p + 2, kAccountCodeSize);
  std::memcpy(&e.entry_kind, p + 12, 4);
  std::memcpy(&e.entry_time, p + 16, 4);
  std::memcpy(&e.entry_price, p + 20, 8);
  std::memcpy(&e.entry_amount, p + 28, 8);
  std::memcpy(&e.entry_rate, p + 36, 8);
  return e;
}

bool account_code_matches(const AccountEntry& e, const char* label) {
  size_t k = std::strlen(label);
  if (k > kAccountCodeSize) return false;
  return std::memcmp(e.entry_code, label, k) == 0;
}

}  // namespace vx
