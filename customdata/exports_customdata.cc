// The custom data store's formula exports; savedata0 lives with its body in
// store.cc, since the alert-window reader calls it directly.
#include "customdata/store.h"
#include "frame/callinfo.h"

VX_EXPORT savedata(tagCALCINFO* ci) { return vx::savedata_impl(ci); }
VX_EXPORT readdata(tagCALCINFO* ci) { return vx::readdata_impl(ci); }
VX_EXPORT readfile(tagCALCINFO* ci) { return vx::readfile_impl(ci); }
VX_EXPORT saveS(tagCALCINFO* ci) { return vx::saves_impl(ci); }
VX_EXPORT FB(tagCALCINFO* ci) { return vx::fb_impl(ci); }
