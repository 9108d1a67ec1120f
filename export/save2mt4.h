// Save2Mt4: the bars of the current security as a MetaTrader 4 history file
// in the folder that "MT4_PATH" of VORNEX.ini names.
#pragma once

#include "frame/callinfo.h"

namespace vx {

// The body of the Save2Mt4 export. Returns the first exported bar's index
// after a written file, -1 on refusal.
int save2mt4_impl(tagCALCINFO* ci);

}  // namespace vx
