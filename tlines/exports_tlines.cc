// The trend-line exports: thin wrappers over the plain code.
#include "frame/callinfo.h"
#include "tlines/tlines.h"

VX_EXPORT Tline(tagCALCINFO* ci) { return vx::tline(ci); }

VX_EXPORT TlineAll(tagCALCINFO* ci) { return vx::tline_all(ci); }

VX_EXPORT TlineNear(tagCALCINFO* ci) { return vx::tline_near(ci); }

VX_EXPORT TlineLow(tagCALCINFO* ci) { return vx::tline_low(ci); }
