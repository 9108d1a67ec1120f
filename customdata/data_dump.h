// The custom data store's files as `vxhost dump` shows them: a custom data
// file (CSV index,day,date,value, with day in seconds since 1970), a
// numbered data file of floats (index,bar_from_end,value) and an FB state
// (day,date,next,total). Damage: a torn last record, a day that is not a
// whole day, an FB state of the wrong size or with a negative next bar.
#pragma once

#include <string>

#include "frame/file_dump.h"

namespace vx {

void dump_data_file(const std::string& bytes, const DumpOptions& o, DumpResult* r);
void dump_float_file(const std::string& bytes, const DumpOptions& o, DumpResult* r);
void dump_fb_state(const std::string& bytes, const DumpOptions& o, DumpResult* r);

}  // namespace vx
