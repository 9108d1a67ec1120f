// Fuzzes the block file parser and the block operations on a real file:
// whatever the file holds, an add or a removal must leave exactly the file
// that the rules give (no entry lost, duplicated or read out of step), and
// parsing never reads past the image.
//
// Input: byte 0 chooses the operation (add at the end, add at the front,
// remove), bytes 1..10 (up to a zero byte) the entry code, the rest is the
// block file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "blocks/block_file.h"
#include "blocks/blocks.h"
#include "frame/testing/files.h"

namespace {

std::string read_all(const std::string& path) {
  return vx::testing::read_bytes(path).value_or("");
}

// A scratch block file of this process, in memory where the system offers
// it; removed after each input.
const std::string& scratch() {
  static const std::string path =
      std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/vx_block_fuzz_" +
      std::to_string(getpid()) + ".BLK";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int op = data[0] % 3;
  size_t code_len = 0;
  while (code_len < 10 && 1 + code_len < size && data[1 + code_len]) ++code_len;
  const std::string code(reinterpret_cast<const char*>(data) + 1, code_len);
  const size_t skip = 1 + (size > 11 ? 10 : size - 1);
  const std::string file(reinterpret_cast<const char*>(data) + skip, size - skip);

  // The parser alone.
  vx::BlockFile b = vx::parse_block(file.data(), file.size());
  // Whole entries less zero entries at the end (an unfinished append).
  if (b.entries.size() != vx::block_real_entry_count(file.data(), file.size()) ||
      b.entries.size() > vx::block_entry_count(file.size()))
    std::abort();
  if (!b.entries.empty() && std::memcmp(&b.entries.back(), std::string(12, '\0').data(), 12) == 0)
    std::abort();
  if (b.has_header) {
    std::string again = vx::encode_block(b.header, b.entries);
    if (again.size() + b.tail_bytes != file.size() || file.compare(0, again.size(), again) != 0)
      std::abort();
  } else if (!b.entries.empty() || b.tail_bytes != file.size()) {
    std::abort();
  }

  // What the operation must leave behind. Writers never store an empty
  // code (it would be an entry of zeros).
  if (code.empty()) return 0;
  std::vector<vx::BlockEntry> list = b.entries;
  long at = vx::find_block_entry(list, code);
  const vx::BlockEntry entry = vx::make_block_entry(code);
  std::string expect;
  if (op < 2) {
    if (list.empty()) {
      expect = vx::encode_block(vx::BLOCK_MAGIC, {entry});
    } else if (at >= 0) {
      expect = file;
    } else if (op == 1) {
      list.insert(list.begin(), entry);
      expect = vx::encode_block(vx::BLOCK_MAGIC, list);
    } else {
      // After the last entry, over any tail (a fragment, zero entries).
      expect = file.substr(0, vx::kBlockHeaderSize + list.size() * vx::kBlockEntrySize) +
               std::string(reinterpret_cast<const char*>(&entry), sizeof entry);
    }
  } else {
    if (at >= 0) {
      list.erase(list.begin() + at);
      expect = vx::encode_block(vx::BLOCK_MAGIC, list);
    } else {
      expect = file;
    }
  }

  const std::string& path = scratch();
  if (!vx::testing::write_bytes(path, file)) return 0;
  if (op < 2) {
    vx::AddResult r = vx::add_to_block(path.c_str(), code, op == 1);
    size_t want_count = b.entries.empty() ? 1 : at >= 0 ? b.entries.size() : b.entries.size() + 1;
    if (r.outcome != (at >= 0 && !b.entries.empty() ? vx::AddOutcome::kPresent
                                                     : vx::AddOutcome::kAdded) ||
        r.count != want_count)
      std::abort();
  } else {
    vx::RemoveOutcome r = vx::remove_from_block(path.c_str(), code);
    if (r != (at >= 0 ? vx::RemoveOutcome::kRemoved : vx::RemoveOutcome::kNotListed)) std::abort();
  }
  if (read_all(path) != expect) std::abort();
  if (vx::Sknumber_in_block(path.c_str()) !=
      static_cast<long>(vx::block_real_entry_count(expect.data(), expect.size())))
    std::abort();
  std::remove(path.c_str());
  return 0;
}
