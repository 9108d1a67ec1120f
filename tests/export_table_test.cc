// The export directory of the built DLLs, read from the files: every name
// is one of the host's symbols, spelled exactly; every export built is
// there; nothing else is exported; only system DLLs are imported.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/testing/test_folder.h"
#include "host/plugin.h"

namespace {

const std::set<std::string> kVornexTable = {
    "?TlineNear@@YGHPAUtagCALCINFO@@@Z", "?bknumb@@YGHPAUtagCALCINFO@@@Z",
    "?msg@@YGHPAUtagCALCINFO@@@Z",       "?saveHQ@@YGHPAUtagCALCINFO@@@Z",
    "?savedata0@@YGHPADJ0M@Z",           "_AlarmOnOff@4",
    "_ClearAlarm@4",                     "_Deal@4",
    "_FB@4",                             "_GetSmartMsg@4",
    "_LableGet@4",                       "_READ_STKINFO@4",
    "_Save2Mt4@4",                       "_SumSec@4",
    "_TDX@4",                            "_TDXTrade@4",
    "_Tline@4",                          "_TlineAll@4",
    "_TlineLow@4",                       "_Trade@4",
    "_TradeTime@4",                      "_almtime@4",
    "_del2blk@4",                        "_get_alarm_data@4",
    "_is_HK_dzh@4",                      "_is_main_dzh@4",
    "_minutes@4",                        "_readdata@4",
    "_readfile@4",                       "_save2blk@4",
    "_saveS@4",                          "_savedata@4",
    "_systime@4",
};

// exports[i] and ordinals[i] belong together. All the lists stay empty when the file is missing or
// shorter than a DOS header, so the tests check for content before they look at entries.
struct PeInfo {
  std::vector<std::string> exports;
  std::vector<uint16_t> ordinals;  // biased ordinals, same order as exports
  std::vector<std::string> imports;
};

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Copies the field out because file offsets need not suit T's alignment. A field that runs past
// the end of the contents reads as zero.
template <class T>
T at(const std::string& f, size_t off) {
  T v{};
  if (off + sizeof v <= f.size()) std::memcpy(&v, f.data() + off, sizeof v);
  return v;
}

PeInfo read_pe(const std::string& path) {
  PeInfo info;
  std::string f = slurp(path);
  // A DOS header takes 0x40 bytes, and its last field, at 0x3C, is the offset of the PE signature.
  if (f.size() < 0x40) return info;
  uint32_t pe = at<uint32_t>(f, 0x3C);
  // Counted from the signature: 4 bytes of signature and a 20-byte file header, so the optional
  // header starts at +24 and the section table follows it.
  uint16_t nsec = at<uint16_t>(f, pe + 6);
  uint16_t opt_size = at<uint16_t>(f, pe + 20);
  size_t opt = pe + 24;
  // These are the directory positions of a 32-bit (PE32) optional header; a 64-bit one has them 16
  // bytes further on.
  uint32_t exp_rva = at<uint32_t>(f, opt + 96);
  uint32_t imp_rva = at<uint32_t>(f, opt + 104);
  size_t sec = opt + opt_size;
  // The directories hold addresses in the loaded image, while f is the file as stored. A section
  // at address 0x1000 with its data at file offset 0x400 turns 0x1234 into 0x634; an address in no
  // section gives 0.
  auto to_off = [&](uint32_t rva) -> size_t {
    for (int i = 0; i < nsec; ++i) {
      size_t s = sec + i * 40;
      uint32_t va = at<uint32_t>(f, s + 12), vsize = at<uint32_t>(f, s + 8);
      uint32_t raw = at<uint32_t>(f, s + 20);
      if (rva >= va && rva < va + vsize) return raw + (rva - va);
    }
    return 0;
  };
  auto cstr = [&](size_t off) { return std::string(f.c_str() + off); };
  if (exp_rva) {
    size_t e = to_off(exp_rva);
    uint32_t base = at<uint32_t>(f, e + 16);
    uint32_t n_names = at<uint32_t>(f, e + 24);
    size_t names = to_off(at<uint32_t>(f, e + 32));
    size_t ords = to_off(at<uint32_t>(f, e + 36));
    // The ordinal table runs parallel to the name table but counts from zero, so base is added:
    // entry 0 with base 1 is ordinal 1.
    for (uint32_t i = 0; i < n_names; ++i) {
      info.exports.push_back(cstr(to_off(at<uint32_t>(f, names + 4 * i))));
      info.ordinals.push_back(static_cast<uint16_t>(at<uint16_t>(f, ords + 2 * i) + base));
    }
    EXPECT_EQ(at<uint32_t>(f, e + 20), n_names) << "exports without names in " << path;
  }
  if (imp_rva) {
    // Import descriptors are 20 bytes long with the address of the DLL's name at +12; one without
    // a name ends the list.
    for (size_t d = to_off(imp_rva);; d += 20) {
      uint32_t name = at<uint32_t>(f, d + 12);
      if (!name) break;
      info.imports.push_back(cstr(to_off(name)));
    }
  }
  return info;
}

bool system_dll(std::string name) {
  // Import names come in any letter case and the set is in lower case. The unsigned cast keeps
  // tolower defined for bytes above 127.
  for (auto& c : name) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  static const std::set<std::string> kSystem = {
      "kernel32.dll", "user32.dll",   "advapi32.dll", "msvcrt.dll",   "ole32.dll",
      "oleaut32.dll", "psapi.dll",    "winhttp.dll",  "odbc32.dll",   "shell32.dll",
      "comctl32.dll", "gdi32.dll",    "shlwapi.dll",  "ws2_32.dll"};
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test for the Windows API set names.
  return kSystem.count(name) || name.rfind("api-ms-win-", 0) == 0;
}

TEST(ExportTable, VornexNamesAreExactlyTheHostsSymbols) {
  PeInfo pe = read_pe(th::vornex_path());
  ASSERT_FALSE(pe.exports.empty());
  std::set<std::string> names(pe.exports.begin(), pe.exports.end());
  EXPECT_EQ(names.size(), pe.exports.size()) << "a name is exported twice";
  for (const auto& n : pe.exports) EXPECT_TRUE(kVornexTable.count(n)) << "not a host symbol: " << n;
  std::set<std::string> built = th::built_vornex_exports();
  ASSERT_FALSE(built.empty());
  EXPECT_EQ(names, built);
  EXPECT_EQ(names, kVornexTable) << "the build exports every symbol of the table";
  // The exports the host resolves are all callable.
  th::Plugin dll(th::vornex_path());
  ASSERT_TRUE(dll.loaded());
  for (const auto& n : built) EXPECT_NE(dll.symbol(n.c_str()), nullptr) << n;
}

TEST(ExportTable, VornexImportsOnlySystemDlls) {
  PeInfo pe = read_pe(th::vornex_path());
  ASSERT_FALSE(pe.imports.empty());
  for (const auto& n : pe.imports) EXPECT_TRUE(system_dll(n)) << n;
}

TEST(ExportTable, QumatExportsSortingAtOrdinalOne) {
  PeInfo pe = read_pe(th::qumat_path());
  // Fatal, so that the reads of element 0 below stay in range.
  ASSERT_EQ(pe.exports.size(), 1u);
  EXPECT_EQ(pe.exports[0], "_SORTING@4");
  EXPECT_EQ(pe.ordinals[0], 1);
  for (const auto& n : pe.imports) EXPECT_TRUE(system_dll(n)) << n;
}

}  // namespace
