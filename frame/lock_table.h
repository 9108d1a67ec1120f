// File locks kept in a table of slots that every process of the session
// can reach (on Windows a named shared memory; natively an array of the
// process). Taking a lock nobody holds is one atomic exchange and letting go
// another: no system call, so a writer pays almost nothing for the lock on
// the common path, where no other writer wants the same file.
//
// A slot stands for every file whose name hashes to it; two files that
// share a slot merely take turns. A holder is a thread, named by its
// process and thread numbers; it may take a slot again while it holds it
// (the slot counts how often), so nested locks of one thread never wait on
// themselves. A waiter asks, now and then, whether the holder still runs: a
// lock whose holder ended without letting go is taken over.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vx {

struct LockSlot {
  alignas(8) uint64_t owner;  // process number << 32 | thread number of the holder; 0 when free
  uint32_t depth;   // how often the holder has taken it
  uint32_t unused;
};
static_assert(sizeof(LockSlot) == 16, "LockSlot is 16 bytes");

constexpr size_t kLockSlots = 4096;

// What waiting needs from the system.
class LockWaiter {
 public:
  virtual ~LockWaiter() = default;
  virtual int64_t now_ms() = 0;
  // Lets other threads run; round counts the pauses of this wait so far.
  virtual void pause(int round) = 0;
  // False when the thread that owner names has ended (or its number now
  // belongs to another process).
  virtual bool holder_alive(uint64_t owner) = 0;
};

// The slot of a lock name (n 16-bit units: a path, upper-cased).
size_t lock_slot_index(const uint16_t* name, size_t n);

// Takes slot for me (never 0), waiting at most wait_ms; false when it was
// not had by then.
bool take_lock_slot(LockSlot* slot, uint64_t me, int wait_ms, LockWaiter* waiter);

// Lets go of slot once; a slot taken n times is free after n calls. Does
// nothing when me does not hold it.
void release_lock_slot(LockSlot* slot, uint64_t me);

}  // namespace vx
