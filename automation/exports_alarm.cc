// almtime and ClearAlarm: the host's alert file.
#include "automation/alarm.h"
#include "frame/callinfo.h"

VX_EXPORT almtime(tagCALCINFO* ci) { return vx::almtime_impl(ci); }
VX_EXPORT ClearAlarm(tagCALCINFO* ci) { return vx::ClearAlarm_impl(ci); }
