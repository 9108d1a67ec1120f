// LableGet: the label byte of the security's stock information record.
#include "frame/callinfo.h"
#include "frame/stkinfo.h"

VX_EXPORT LableGet(tagCALCINFO* ci) { return vx::LableGet_impl(ci); }
