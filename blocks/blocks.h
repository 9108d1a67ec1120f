// The block operations behind save2blk, save2blk0, del2blk and bknumb, on
// block files found through Env. They never lose an entry: every reader sees
// the whole file, every rewrite (creation, front insert, removal) writes the
// new content beside the file and then puts it in its place, and an append
// that fails part-way is cut back, so a failure at any point leaves the
// previous file exactly as it was. Each change holds the block's lock from
// its read to its write, so writers in other threads and processes never
// lose each other's entries.
#pragma once

#include <cstddef>
#include <string>

#include "frame/callinfo.h"

namespace vx {

enum class AddOutcome {
  kAdded,           // count = entries after the add
  kPresent,         // already listed; count = entries in the file; nothing written
  kCreateFailed,    // the file did not exist and could not be created
  kOpenFailed,      // the file exists but could not be opened or read for update
  kRecreateFailed,  // the file held no entry and could not be written anew
  kFrontFailed,     // the front rewrite failed
  kAppendFailed,    // the entry could not be added at the end
  kBusy,            // another writer kept the block too long; nothing written
};

struct AddResult {
  AddOutcome outcome;
  size_t count;
};

// Adds entry_code to the block file at path, at the front or at the end.
// Writes no log line (the callers word their own).
AddResult add_to_block(const char* path, const std::string& entry_code, bool front);

enum class RemoveOutcome {
  kRemoved,
  kOpenFailed,   // cannot be opened or read for update
  kNotListed,    // no entry matches; nothing written
  kWriteFailed,  // the rewrite failed; the file is as it was
  kBusy,         // another writer kept the block too long; nothing written
};

// Removes the first entry matching entry_code, keeping the others' order.
RemoveOutcome remove_from_block(const char* path, const std::string& entry_code);

// Number of entries in the block file at path (the whole file is counted;
// a tail of zero entries or a partial entry is none); 0, with the log line
// "Sknumber_in_block 打开文件" path "失败", when it cannot be opened. The
// count is kept per version of the file: while it stands a call costs one
// attribute query.
long Sknumber_in_block(const char* path);

// The exports' bodies.
int save2blk_impl(tagCALCINFO* ci);
int del2blk_impl(tagCALCINFO* ci);
int bknumb_impl(tagCALCINFO* ci);

}  // namespace vx
