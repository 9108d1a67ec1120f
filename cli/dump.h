// The file inspector behind `vxhost dump`: the libraries' and the host's
// binary files as text or CSV. Texts inside the files are GBK and stay GBK
// here (the caller converts the whole output for the terminal). A damaged
// file is shown as far as it makes sense, then reported with the byte offset
// where it stops making sense; nothing in a file can make the decoders read
// outside it.
#pragma once

#include <string>

namespace cli {

enum class DumpKind {
  kUnknown,
  kBlock,      // userdata\block\*.BLK
  kData,       // custom data file: 8-byte day/value records
  kFloats,     // numbered data file read by readfile: 32-bit floats
  kFb,         // FB state: 12 bytes
  kAlert,      // userdata\self\ALERT.DAT
  kAccount,    // USERDATA\SELF\*.inv
  kStkinfo70,  // data\SH\STKINFO70.DAT
  kStkinfo60,  // data\SH\STKINFO60.DAT
  kHst,        // MetaTrader 4 history file
};

// --kind names: block data floats fb alert account stkinfo70 stkinfo60 hst
// (and stkinfo, which picks 70 or 60 by the file name).
bool parse_dump_kind(const std::string& name, const std::string& path, DumpKind* out);
// From the file name: *.BLK, *.HST, ALERT.DAT, *.inv, STKINFO70/60.DAT, a
// file under VORNEX_FB, a .dat under SelfData, any other .dat (floats).
DumpKind guess_dump_kind(const std::string& path);
const char* dump_kind_names();

struct DumpOptions {
  bool csv = false;
  std::string code;  // STKINFO: only this code; accounts: only this code
};

struct DumpResult {
  std::string text;           // GBK
  long damaged_at = -1;       // byte offset where the file stops making sense
  std::string reason;         // why (GBK), when damaged_at >= 0
};

DumpResult dump_bytes(const std::string& bytes, DumpKind kind, const DumpOptions& o);

}  // namespace cli
