// File locks kept in a table of slots that every process of the session
// can reach (on Windows a named shared memory; natively an array of the
// process). Taking a lock nobody holds is one atomic exchange and letting go
// another: no system call, so a writer pays almost nothing for the lock on
// the common path, where no other writer wants the same file.
//
// A slot stands for every file whose name hashes to it; two files that
// share a slot merely take turns. A holder is a thread, named in the slot by
// its process and thread numbers. A thread may take a slot again while it
// holds it, so nested locks of one thread never wait on themselves; whether
// it holds it already is known from the thread's own record of what it took
// (thread-local), never from the name in the slot: the system reuses process
// and thread numbers, so a slot can carry this thread's name because a dead
// thread of the same numbers left it held. Such a slot is a dead holder's
// and is taken over like any other. A waiter asks, now and then, whether the
// holder still runs: a lock whose holder ended without letting go is taken
// over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "frame/env.h"

namespace vx {

struct LockSlot {
  alignas(8) uint64_t owner;  // process number << 32 | thread number of the holder; 0 when free
  uint32_t depth;   // how often the holder has taken it (for inspection; the
                    // holder's own record is what counts)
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

// The most slots one thread holds at once (nested locks included once per
// slot); a thread asking for one more is refused.
constexpr int kMaxHeldSlots = 8;

// Takes slot for me (never 0, the calling thread's name), waiting at most
// wait_ms; false when it was not had by then. Taken again at once when the
// calling thread took it as me before and has not let go of it; a slot that
// names me without this thread having taken it is taken over at once.
// *taken_over (when not null) tells whether the slot was taken from a
// holder that had ended without letting go.
bool take_lock_slot(LockSlot* slot, uint64_t me, int wait_ms, LockWaiter* waiter,
                    bool* taken_over = nullptr);

// Lets go of slot once; a slot taken n times by the calling thread is free
// after n calls. Does nothing when the calling thread did not take it as me.
void release_lock_slot(LockSlot* slot, uint64_t me);

// Env::LockFile on a slot: takes slot for me as take_lock_slot does (a
// negative wait_ms is none) and returns a lock that lets go of it when
// destroyed, with taken_over set; null when it was not had in time.
std::unique_ptr<EnvLock> lock_slot_for_file(LockSlot* slot, uint64_t me, int wait_ms,
                                            LockWaiter* waiter);

}  // namespace vx
