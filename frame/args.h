// Argument rules shared by every export.
#pragma once

#include "frame/callinfo.h"

namespace vx {

// A number used as an integer (file, block, data set number, count, window)
// is truncated toward zero. NaN becomes 0 and values beyond the int range are
// clamped, so a hostile argument can never make an undefined conversion.
int trunc_int(double v);

// True when argument 1 is a series (param1_start is 0 or more).
inline bool param1_is_series(const tagCALCINFO* ci) { return ci->param1_start >= 0; }

// The current value of argument 1: param1[count-1] for a series, param1[0]
// for a single number. False when argument 1 is absent, or when it is a
// series but there is no last bar (count of 0).
bool current_value(const tagCALCINFO* ci, float* out);

// The first element of an optional single-number argument (param2..param4).
inline bool number_arg(const float* p, float* out) {
  if (!p) return false;
  *out = p[0];
  return true;
}

// True when index i is a slot of the result array.
inline bool in_bars(const tagCALCINFO* ci, long long i) { return i >= 0 && i < ci->count; }

// Writes v into the last result slot when there is one (count > 0).
inline bool set_last(tagCALCINFO* ci, float v) {
  if (ci->count <= 0) return false;
  ci->result[ci->count - 1] = v;
  return true;
}

// The index returned by single-value functions: count - 1.
inline int last_index(const tagCALCINFO* ci) { return ci->count - 1; }

}  // namespace vx
