// The MetaTrader 4 history file as `vxhost dump` shows it: the header, then
// one line (or CSV row index,time,time_text,open,high,low,close,volume) per
// record, the closing record marked. Damage: a short header, another
// version, a period that is not positive, a record earlier than the one
// before it, a torn last record.
#pragma once

#include <string>

#include "frame/file_dump.h"

namespace vx {

void dump_hst_file(const std::string& bytes, const DumpOptions& o, DumpResult* r);

}  // namespace vx
