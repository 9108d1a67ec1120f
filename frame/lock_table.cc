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

// What the calling thread holds: slot, the name it took it under, and how
// often. Only this thread reads or writes it.
struct Held {
  const LockSlot* slot;
  uint64_t me;
  uint32_t depth;
};
thread_local Held t_held[kMaxHeldSlots];
thread_local int t_held_n = 0;

Held* find_held(const LockSlot* slot, uint64_t me) {
  for (int i = 0; i < t_held_n; ++i)
    if (t_held[i].slot == slot && t_held[i].me == me) return &t_held[i];
  return nullptr;
}

void forget(Held* h) { *h = t_held[--t_held_n]; }

// Records a slot just claimed. Any other record of the same slot is of a
// hold that ended without this thread letting go (it was taken over).
bool taken(LockSlot* slot, uint64_t me) {
  for (int i = 0; i < t_held_n;)
    if (t_held[i].slot == slot) forget(&t_held[i]); else ++i;
  t_held[t_held_n++] = Held{slot, me, 1};
  slot->depth = 1;
  return true;
}

}  // namespace

size_t lock_slot_index(const uint16_t* name, size_t n) {
  uint64_t h = 14695981039346656037ull;  // FNV-1a
  for (size_t i = 0; i < n; ++i) {
    h ^= name[i];
    h *= 1099511628211ull;
  }
  return static_cast<size_t>(h % kLockSlots);
}

bool take_lock_slot(LockSlot* slot, uint64_t me, int wait_ms, LockWaiter* waiter,
                    bool* taken_over) {
  bool ignored;
  bool& over = taken_over ? *taken_over : ignored;
  over = false;
  if (Held* h = find_held(slot, me)) {
    if (holder(slot) == me) {
      slot->depth = ++h->depth;
      return true;
    }
    forget(h);  // taken over from this thread: that hold is over
  }
  if (t_held_n == kMaxHeldSlots) return false;
  if (claim(slot, 0, me)) return taken(slot, me);
  // The slot names this thread, which has not taken it: a dead thread of
  // the same numbers left it held.
  if (holder(slot) == me) return over = true, taken(slot, me);
  const int64_t start = waiter->now_ms();
  int64_t next_check = start;
  for (int round = 0;; ++round) {
    uint64_t cur = holder(slot);
    if (cur == 0 && claim(slot, 0, me)) return taken(slot, me);
    const int64_t now = waiter->now_ms();
    if (cur != 0 && now >= next_check) {
      // A holder that ended left the lock behind: it is ours to take, and
      // the file is whatever that holder left (every change keeps the file
      // whole at each step).
      if (!waiter->holder_alive(cur) && claim(slot, cur, me)) return over = true, taken(slot, me);
      next_check = now + kHolderCheckMs;
    }
    if (now - start >= wait_ms) return false;
    waiter->pause(round);
  }
}

void release_lock_slot(LockSlot* slot, uint64_t me) {
  Held* h = find_held(slot, me);
  if (!h) return;
  if (h->depth > 1) {
    slot->depth = --h->depth;
    return;
  }
  forget(h);
  if (holder(slot) != me) return;  // taken over meanwhile
  slot->depth = 0;
  claim(slot, me, 0);
}

namespace {

class SlotLock : public EnvLock {
 public:
  SlotLock(LockSlot* slot, uint64_t me) : slot_(slot), me_(me) {}
  ~SlotLock() override { release_lock_slot(slot_, me_); }

 private:
  LockSlot* slot_;
  uint64_t me_;
};

}  // namespace

std::unique_ptr<EnvLock> lock_slot_for_file(LockSlot* slot, uint64_t me, int wait_ms,
                                            LockWaiter* waiter) {
  bool over = false;
  if (!take_lock_slot(slot, me, wait_ms < 0 ? 0 : wait_ms, waiter, &over)) return nullptr;
  auto lock = std::make_unique<SlotLock>(slot, me);
  lock->taken_over = over;
  return lock;
}

}  // namespace vx
