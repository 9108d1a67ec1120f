// The file inspector behind `vxhost dump`: which kind a file is, and the
// decoder of that kind, which lives beside its codec in its subsystem (see
// frame/file_dump.h). Texts stay GBK here; the caller converts the output
// for the terminal.
#pragma once

#include <string>

#include "frame/file_dump.h"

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
// file under VORNEX_FB, a .dat under SelfData or named as a custom data
// file is (SH600000.dat, HK00700.dat, ... wherever it lies), any other .dat
// (floats).
DumpKind guess_dump_kind(const std::string& path);
const char* dump_kind_names();

using DumpOptions = vx::DumpOptions;
using DumpResult = vx::DumpResult;

// Decodes the file with its subsystem's decoder.
DumpResult dump_bytes(const std::string& bytes, DumpKind kind, const DumpOptions& o);

}  // namespace cli
