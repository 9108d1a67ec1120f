// The trend-line exports as plain code over the call record: each marks
// pivots of the series in argument 1 and writes a number at every pivot bar
// it keeps and 0 at every other bar from the first valid index on.
#pragma once

#include <cstddef>

#include "frame/callinfo.h"

namespace vx {

// The staircase of successively higher peaks back in time, numbered 1 at
// the latest.
int tline(tagCALCINFO* ci);

// Obtains the zero-filled level list of TlineAll (freed with delete[]), or
// null when it cannot be had.
using LevelListAlloc = float* (*)(size_t count);
float* new_level_list(size_t count);

// Ranked support and resistance levels at the pivot bars.
int tline_all(tagCALCINFO* ci, LevelListAlloc alloc = new_level_list);

// The pivots near the present, thinned by the level ratio, numbered from
// the latest back.
int tline_near(tagCALCINFO* ci);

// The staircase of successively lower troughs back in time.
int tline_low(tagCALCINFO* ci);

}  // namespace vx
