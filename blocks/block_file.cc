/*
 * Converts between block file bytes and lists of entries, without any file access of its own.
 * Parsing and counting share one rule for where the real entries end, so a count taken alone
 * agrees with a full parse. Encoding a parsed block with its own header gives back the image less
 * its tail.
 */
#include "blocks/block_file.h"

#include <cstring>

#include "frame/file.h"
#include "frame/paths.h"

namespace vx {

BlockFile parse_block(const void* data, size_t n) {
  const unsigned char* p = static_cast<const unsigned char*>(data);
  BlockFile b;
  if (n < kBlockHeaderSize) {
    b.tail_bytes = n;
    return b;
  }
  b.has_header = true;
  b.header = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
             static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
  size_t count = block_real_entry_count(data, n);
  b.entries.resize(count);
  if (count) std::memcpy(b.entries.data(), p + kBlockHeaderSize, count * kBlockEntrySize);
  // For example, 31 bytes holding two real entries leave 31 - 4 - 24 = 3 tail bytes.
  b.tail_bytes = n - kBlockHeaderSize - count * kBlockEntrySize;
  return b;
}

size_t block_real_entry_count(const void* data, size_t n) {
  return block_entry_count(records_end(data, n, kBlockHeaderSize, kBlockEntrySize));
}

BlockEntry make_block_entry(const std::string& entry_code) {
  BlockEntry e;
  std::memset(&e, 0, sizeof e);
  // Copies no terminator for codes of eight bytes or more, so readers of the field must stop at
  // its size.
  std::memcpy(e.code, entry_code.data(), entry_code.size() < 8 ? entry_code.size() : 8);
  return e;
}

bool block_entry_matches(const BlockEntry& e, const std::string& entry_code) {
  // Codes that differ only after the eighth byte match each other, just as they would be stored
  // alike.
  return std::strncmp(e.code, entry_code.c_str(), sizeof e.code) == 0;
}

long find_block_entry(const std::vector<BlockEntry>& entries, const std::string& entry_code) {
  for (size_t i = 0; i < entries.size(); ++i)
    if (block_entry_matches(entries[i], entry_code)) return static_cast<long>(i);
  return -1;
}

std::string encode_block(uint32_t header, const std::vector<BlockEntry>& entries) {
  std::string out(kBlockHeaderSize + entries.size() * kBlockEntrySize, '\0');
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(header >> (8 * i) & 0xFF);
  if (!entries.empty())
    std::memcpy(&out[kBlockHeaderSize], entries.data(), entries.size() * kBlockEntrySize);
  return out;
}

std::string block_entry_text(const BlockEntry& e) {
  size_t n = 0;
  while (n < sizeof e.code && e.code[n]) ++n;
  return std::string(e.code, n);
}

}  // namespace vx
