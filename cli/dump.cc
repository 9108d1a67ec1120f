#include "cli/dump.h"

#include "automation/alert_dump.h"
#include "blocks/block_dump.h"
#include "cli/messages.h"
#include "customdata/data_dump.h"
#include "export/hst_dump.h"
#include "frame/stkinfo_dump.h"
#include "frame/text.h"
#include "trading/account_dump.h"

namespace cli {
namespace {

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string base_name(const std::string& path) {
  size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// A custom data file's own name: a market prefix (SH, SZ, HK or B$) and a
// code of letters and digits, then ".dat", as make_selfdata_fn names it.
bool is_data_file_name(const std::string& lower_base) {
  static const char* const kPrefixes[] = {"sh", "sz", "hk", "b$"};
  // For sh600000.dat the size 12 gives a stem of 8, so characters 2 to 7 are checked. A name under
  // four characters would wrap this unsigned subtraction.
  const size_t stem = lower_base.size() - 4;  // the caller saw ".dat"
  bool prefixed = false;
  for (const char* p : kPrefixes) prefixed = prefixed || lower_base.compare(0, 2, p) == 0;
  // A bare prefix such as sh.dat has a stem of 2 and no code, so it is turned down.
  if (!prefixed || stem <= 2) return false;
  for (size_t i = 2; i < stem; ++i) {
    char c = lower_base[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return false;
  }
  return true;
}

}  // namespace

const char* dump_kind_names() {
  return "block data floats fb alert account stkinfo stkinfo70 stkinfo60 hst";
}

bool parse_dump_kind(const std::string& name, const std::string& path, DumpKind* out) {
  static const struct {
    const char* name;
    DumpKind kind;
  } kKinds[] = {{"block", DumpKind::kBlock},         {"data", DumpKind::kData},
                {"floats", DumpKind::kFloats},       {"fb", DumpKind::kFb},
                {"alert", DumpKind::kAlert},         {"account", DumpKind::kAccount},
                {"stkinfo70", DumpKind::kStkinfo70}, {"stkinfo60", DumpKind::kStkinfo60},
                {"hst", DumpKind::kHst}};
  if (name == "stkinfo") {
    *out = vx::fold_case(base_name(path)).find("60") != std::string::npos ? DumpKind::kStkinfo60
                                                                   : DumpKind::kStkinfo70;
    return true;
  }
  for (const auto& k : kKinds)
    if (name == k.name) {
      *out = k.kind;
      return true;
    }
  return false;
}

DumpKind guess_dump_kind(const std::string& path) {
  std::string p = vx::fold_case(path);
  std::string base = vx::fold_case(base_name(path));
  if (ends_with(base, ".blk")) return DumpKind::kBlock;
  if (ends_with(base, ".hst")) return DumpKind::kHst;
  if (ends_with(base, ".inv")) return DumpKind::kAccount;
  if (base == "alert.dat") return DumpKind::kAlert;
  if (base == "stkinfo70.dat") return DumpKind::kStkinfo70;
  if (base == "stkinfo60.dat") return DumpKind::kStkinfo60;
  if (ends_with(base, ".dat")) {
    if (p.find("vornex_fb") != std::string::npos) return DumpKind::kFb;
    if (p.find("selfdata") != std::string::npos || is_data_file_name(base)) return DumpKind::kData;
    return DumpKind::kFloats;
  }
  return DumpKind::kUnknown;
}

DumpResult dump_bytes(const std::string& bytes, DumpKind kind, const DumpOptions& o) {
  DumpResult r;
  switch (kind) {
    case DumpKind::kBlock: vx::dump_block_file(bytes, o, &r); break;
    case DumpKind::kData: vx::dump_data_file(bytes, o, &r); break;
    case DumpKind::kFloats: vx::dump_float_file(bytes, o, &r); break;
    case DumpKind::kFb: vx::dump_fb_state(bytes, o, &r); break;
    case DumpKind::kAlert: vx::dump_alert_file(bytes, o, &r); break;
    case DumpKind::kAccount: vx::dump_account_file(bytes, o, &r); break;
    case DumpKind::kStkinfo70: vx::dump_stkinfo_file(bytes, vx::kStkInfo70, o, &r); break;
    case DumpKind::kStkinfo60: vx::dump_stkinfo_file(bytes, vx::kStkInfo60, o, &r); break;
    case DumpKind::kHst: vx::dump_hst_file(bytes, o, &r); break;
    case DumpKind::kUnknown:
      r.damaged_at = 0;
      r.reason = th::text(msg::kDumpNoDecoder);
      break;
  }
  return r;
}

}  // namespace cli
