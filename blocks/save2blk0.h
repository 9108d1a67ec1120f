// The shared block writer, for callers outside the blocks subsystem (the
// alert-window reader).
#pragma once

// Adds the security's entry (block form of the market rule + code) to the
// block named block_name: at the front when front is nonzero, else at the
// end. Returns 0 when the entry was added, -1 otherwise: already in the
// block, a name that would leave the block folder, or a file that cannot be
// written (those log their own lines).
int save2blk0(const char* code, const char* block_name, int front);
