// Argument rules shared by every export.
#pragma once

#include "frame/callinfo.h"

namespace vx {

// A number used as an integer (file, block, data set number, count, window)
// is truncated toward zero. NaN becomes 0 and values beyond the int range are
// clamped, so a hostile argument can never make an undefined conversion.
int trunc_int(double v);

// The current value of argument 1: param1[count-1] for a series, param1[0]
// for a single number. False when argument 1 is absent, or when it is a
// series but there is no last bar (count of 0).
bool current_value(const tagCALCINFO* ci, float* out);

// Writes v into the last result slot when there is one (count > 0).
inline bool set_last(tagCALCINFO* ci, float v) {
  if (ci->count <= 0) return false;
  ci->result[ci->count - 1] = v;
  return true;
}

// The index returned by single-value functions: count - 1.
inline int last_index(const tagCALCINFO* ci) { return ci->count - 1; }

}  // namespace vx
