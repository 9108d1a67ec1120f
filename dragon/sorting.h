// SORTING's body: whether the call's security is on the dragon-tiger list,
// and two figures of its entry, written to the last result slot.
#pragma once

#include "dragon/load.h"
#include "frame/callinfo.h"

namespace qm {

// The mode argument truncated toward zero (0 for NaN, kept in int range).
int mode_of(float v);

// Answers one SORTING call with the process's values q, loading the list
// through platform on first use. Always returns 0; the answer goes to
// result[count - 1] (nothing is written when count is 0).
int answer_sorting(tagCALCINFO* ci, Qumat* q, Platform* platform);

}  // namespace qm
