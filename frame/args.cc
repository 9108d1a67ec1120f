/*
 * Turns the host's floating-point arguments into values the exports can use.
 */
#include "frame/args.h"

#include <climits>
#include <cmath>

namespace vx {

int trunc_int(double v) {
  if (std::isnan(v)) return 0;
  // The bounds are tested as doubles, before the cast, which is undefined outside the int range.
  if (v >= 2147483647.0) return INT_MAX;
  if (v <= -2147483648.0) return INT_MIN;
  return static_cast<int>(v);  // truncates toward zero
}

bool current_value(const tagCALCINFO* ci, float* out) {
  if (!ci->param1) return false;
  if (ci->param1_start >= 0) {
    if (ci->count <= 0) return false;
    *out = ci->param1[ci->count - 1];
  } else {
    *out = ci->param1[0];
  }
  return true;
}

}  // namespace vx
