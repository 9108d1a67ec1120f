// The host's stock information files as `vxhost dump` shows them: one line
// (or CSV row index,offset,code,label_byte) per record, or, for one code,
// the record LableGet would take with its first 272 bytes in hex. Damage: a
// file too short for its count, a negative count, a count that claims more
// records than the file holds.
#pragma once

#include <string>

#include "frame/file_dump.h"
#include "frame/stkinfo.h"

namespace vx {

void dump_stkinfo_file(const std::string& bytes, const StkInfoLayout& lay, const DumpOptions& o,
                       DumpResult* r);

}  // namespace vx
