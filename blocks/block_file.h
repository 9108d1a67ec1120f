// The host's block file: a 4-byte header and 12-byte entries, little-endian.
// Plain functions over bytes, shared by the block exports, the fuzzer and
// anything else that inspects block files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vx {

// Header every writer puts first (bytes A5 00 51 FF). Readers do not test
// it: the host may write files with another value.
constexpr uint32_t BLOCK_MAGIC = 0xFF5100A5u;
constexpr size_t kBlockHeaderSize = 4;
constexpr size_t kBlockEntrySize = 12;

struct BlockEntry {
  char code[8];      // entry code (SH600000, HK00700): 8 bytes unterminated, else zero-padded
  int32_t reserved;  // written as 0, never read
};
static_assert(sizeof(BlockEntry) == kBlockEntrySize, "BlockEntry is 12 bytes");

// A block file as read: its header bytes and its entries. Bytes past the
// last whole entry (a truncated file) and whole entries of zeros at the end
// (what an append cut short by a power cut leaves; no writer stores an empty
// code) are not entries and are reported in tail_bytes only.
struct BlockFile {
  uint32_t header = BLOCK_MAGIC;  // as found (BLOCK_MAGIC when the file is too short to hold one)
  bool has_header = false;        // the file held at least 4 bytes
  std::vector<BlockEntry> entries;
  size_t tail_bytes = 0;          // bytes after the last whole entry
};

// Parses a whole file image; never fails (a short or empty image has no
// entries). Every entry of the image is kept, however many there are.
BlockFile parse_block(const void* data, size_t n);

// Number of whole entries in a file of n bytes.
inline size_t block_entry_count(size_t n) {
  return n < kBlockHeaderSize ? 0 : (n - kBlockHeaderSize) / kBlockEntrySize;
}

// Number of entries of a block file image of n bytes, as parse_block finds
// them: a partial entry and whole entries of zeros at the end do not count.
size_t block_real_entry_count(const void* data, size_t n);

// The stored entry for an entry code: the first 8 bytes, zero-padded,
// reserved 0.
BlockEntry make_block_entry(const std::string& entry_code);

// True when the entry stands for the entry code: text comparison limited to
// 8 bytes that stops at a zero byte.
bool block_entry_matches(const BlockEntry& e, const std::string& entry_code);

// Index of the first entry matching the entry code, or -1.
long find_block_entry(const std::vector<BlockEntry>& entries, const std::string& entry_code);

// The file image header + entries (header normally BLOCK_MAGIC).
std::string encode_block(uint32_t header, const std::vector<BlockEntry>& entries);

// The entry's code as text (at most 8 bytes, up to a zero byte).
std::string block_entry_text(const BlockEntry& e);

}  // namespace vx
