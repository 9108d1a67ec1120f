// almtime and ClearAlarm: the host's alert history read onto the minute
// series, and cleared. Plain code; all file work goes through Env.
#pragma once

#include "frame/callinfo.h"

namespace vx {

// Marks each minute of the intraday minute series at which the host fired
// an alert for the security with the alert kind's position + 1. 0 when a
// slot was marked, else -1.
int almtime_impl(tagCALCINFO* ci);

// Empties the alert history and keeps the header, the kind table and the
// word after it byte for byte. The new content replaces the file in one
// step, so a failure leaves the previous file as it was. 0 or -1.
int ClearAlarm_impl(tagCALCINFO* ci);

}  // namespace vx
