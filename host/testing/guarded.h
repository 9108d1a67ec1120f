// Arrays placed against no-access guard pages, so that any read or write
// outside them faults at once: either the end of the array is the end of a
// committed page followed by a no-access page, or its start is the start of
// a page preceded by one.
#pragma once

#include <cstddef>
#include <string>

namespace th {

enum class GuardSide { kAfterEnd, kBeforeStart };

class GuardedBlock {
 public:
  GuardedBlock(size_t bytes, GuardSide side);
  ~GuardedBlock();
  GuardedBlock(const GuardedBlock&) = delete;
  GuardedBlock& operator=(const GuardedBlock&) = delete;

  // The usable bytes (exactly `bytes` of them; with 0 bytes the pointer is
  // the guard boundary itself).
  void* data() const { return data_; }
  // True when addr lies in one of this block's guard pages.
  bool in_guard(const void* addr) const;

 private:
  char* base_ = nullptr;
  size_t total_ = 0;
  size_t page_ = 0;
  char* data_ = nullptr;
};

// A zero-terminated text placed against a guard page (its terminator is the
// last byte before the guard, or its first byte the first after it).
class GuardedText {
 public:
  GuardedText(const std::string& text, GuardSide side);
  char* c_str() const { return static_cast<char*>(block_.data()); }
  bool in_guard(const void* addr) const { return block_.in_guard(addr); }

 private:
  GuardedBlock block_;
};

}  // namespace th
