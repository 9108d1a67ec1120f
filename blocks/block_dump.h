// The block file as `vxhost dump` shows it: the header, then one line (or
// CSV row index,code,reserved) per entry. Damage: a file shorter than its
// header, an entry whose code is not text, a torn last entry.
#pragma once

#include <string>

#include "frame/file_dump.h"

namespace vx {

void dump_block_file(const std::string& bytes, const DumpOptions& o, DumpResult* r);

}  // namespace vx
