// The host's investment account file as `vxhost dump` shows it: one line
// (or CSV row index,code,kind,time,beijing_time,price,amount,rate) per
// entry, optionally only the entries Trade and TradeTime take for one
// security. Damage: a file shorter than its header, a torn last entry.
#pragma once

#include <string>

#include "frame/file_dump.h"

namespace vx {

void dump_account_file(const std::string& bytes, const DumpOptions& o, DumpResult* r);

}  // namespace vx
