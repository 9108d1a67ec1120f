#include "frame/lock_table.h"

namespace vx {
namespace {

// How often a waiter asks whether the holder still runs.
constexpr int64_t kHolderCheckMs = 50;

bool claim(LockSlot* slot, uint64_t expected, uint64_t me) {
  return __atomic_compare_exchange_n(&slot->owner, &expected, me, false, __ATOMIC_ACQ_REL,
                                     __ATOMIC_ACQUIRE);
}

uint64_t holder(const LockSlot* slot) { return __atomic_load_n(&slot->owner, __ATOMIC_ACQUIRE); }

}  // namespace

size_t lock_slot_index(const uint16_t* name, size_t n) {
  uint64_t h = 14695981039346656037ull;  // FNV-1a
  for (size_t i = 0; i < n; ++i) {
    h ^= name[i];
    h *= 1099511628211ull;
  }
  return static_cast<size_t>(h % kLockSlots);
}

bool take_lock_slot(LockSlot* slot, uint64_t me, int wait_ms, LockWaiter* waiter) {
  if (claim(slot, 0, me)) {
    slot->depth = 1;
    return true;
  }
  if (holder(slot) == me) {  // only this thread can have made it so
    ++slot->depth;
    return true;
  }
  const int64_t start = waiter->now_ms();
  int64_t next_check = start;
  for (int round = 0;; ++round) {
    uint64_t cur = holder(slot);
    if (cur == 0 && claim(slot, 0, me)) {
      slot->depth = 1;
      return true;
    }
    const int64_t now = waiter->now_ms();
    if (cur != 0 && now >= next_check) {
      // A holder that ended left the lock behind: it is ours to take, and
      // the file is whatever that holder left (every change keeps the file
      // whole at each step).
      if (!waiter->holder_alive(cur) && claim(slot, cur, me)) {
        slot->depth = 1;
        return true;
      }
      next_check = now + kHolderCheckMs;
    }
    if (now - start >= wait_ms) return false;
    waiter->pause(round);
  }
}

void release_lock_slot(LockSlot* slot, uint64_t me) {
  if (holder(slot) != me) return;
  if (slot->depth > 1) {
    --slot->depth;
    return;
  }
  slot->depth = 0;
  claim(slot, me, 0);
}

}  // namespace vx
