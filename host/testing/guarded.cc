/*
 * Reserves whole pages with one no-access page at either end and slides the array against the
 * guard the caller chose. GuardedText puts a string and its terminator into such a block.
 */
#include "host/testing/guarded.h"

#include <windows.h>

#include <cstring>

namespace th {

GuardedBlock::GuardedBlock(size_t bytes, GuardSide side) {
  SYSTEM_INFO si;
  GetSystemInfo(&si);
  page_ = si.dwPageSize;
  // Rounds up to whole pages: with 4096-byte pages, 5000 bytes take 2 usable pages and 2 guards,
  // 16384 in all, and kAfterEnd puts data_ at offset 7288.
  size_t pages = (bytes + page_ - 1) / page_;
  if (pages == 0) pages = 1;
  total_ = (pages + 2) * page_;
  base_ = static_cast<char*>(VirtualAlloc(nullptr, total_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  DWORD old;
  VirtualProtect(base_, page_, PAGE_NOACCESS, &old);
  VirtualProtect(base_ + total_ - page_, page_, PAGE_NOACCESS, &old);
  if (side == GuardSide::kAfterEnd)
    data_ = base_ + total_ - page_ - bytes;
  else
    data_ = base_ + page_;
}

GuardedBlock::~GuardedBlock() {
  if (base_) VirtualFree(base_, 0, MEM_RELEASE);
}

bool GuardedBlock::in_guard(const void* addr) const {
  const char* a = static_cast<const char*>(addr);
  return (a >= base_ && a < base_ + page_) || (a >= base_ + total_ - page_ && a < base_ + total_);
}

GuardedText::GuardedText(const std::string& text, GuardSide side)
    : block_(text.size() + 1, side) {
  std::memcpy(block_.data(), text.c_str(), text.size() + 1);
}

}  // namespace th
