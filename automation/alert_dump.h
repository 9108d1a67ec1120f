// The host's alert file as `vxhost dump` shows it: the header, the kind
// table and the history, each alert's time as Beijing time and its kind
// with the number almtime marks it with. CSV rows carry a type column
// (kind or alert). Damage: a short header, a kind count outside 1..20, a
// cut kind table, a torn last record.
#pragma once

#include <string>

#include "frame/file_dump.h"

namespace vx {

void dump_alert_file(const std::string& bytes, const DumpOptions& o, DumpResult* r);

}  // namespace vx
