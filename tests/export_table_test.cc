// The export directory of the built DLLs, read from the files: every name
// is one of the host's symbols, spelled exactly; every export built is
// there; nothing else is exported; only system DLLs are imported. The same
// of the shipped 32-bit DLLs when VX_SHIPPED_DIR names their folder (a
// 64-bit build of the tests reads them without loading them). A damaged
// header, or a file of the other width, is refused with a message.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/export_table.h"
#include "host/plugin.h"
#include "host/testing/test_folder.h"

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

// The width of the DLLs built beside this test.
constexpr th::PeKind kBuilt = sizeof(void*) == 8 ? th::PeKind::kPe32Plus : th::PeKind::kPe32;
constexpr th::PeKind kOther = sizeof(void*) == 8 ? th::PeKind::kPe32 : th::PeKind::kPe32Plus;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The image of the file at path, read as `kind`; a refusal fails the test.
th::PeImage image(const std::string& path, th::PeKind kind) {
  th::PeImage pe;
  std::string bytes = slurp(path);
  EXPECT_FALSE(bytes.empty()) << "cannot read " << path;
  std::string why = th::read_pe(bytes, kind, &pe);
  EXPECT_EQ(why, "") << path << " as " << th::pe_kind_name(kind);
  return pe;
}

std::set<std::string> names_of(const th::PeImage& pe) {
  std::set<std::string> names;
  for (const auto& e : pe.exports) names.insert(e.name);
  EXPECT_EQ(names.size(), pe.exports.size()) << "a name is exported twice";
  EXPECT_EQ(pe.unnamed_exports, 0u) << "exports without names";
  return names;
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

void expect_vornex_names(const th::PeImage& vornex, const std::string& where) {
  std::set<std::string> names = names_of(vornex);
  for (const auto& n : names) EXPECT_TRUE(kVornexTable.count(n)) << where << ": not a host symbol: " << n;
  EXPECT_EQ(names, kVornexTable) << where << ": the build exports every symbol of the table";
}

void expect_system_imports(const th::PeImage& pe, const std::string& where) {
  for (const auto& n : pe.imports) EXPECT_TRUE(system_dll(n)) << where << " imports " << n;
}

void expect_qumat_table(const th::PeImage& qumat, const std::string& where) {
  ASSERT_EQ(qumat.exports.size(), 1u) << where;
  EXPECT_EQ(qumat.exports[0].name, "_SORTING@4") << where;
  EXPECT_EQ(qumat.exports[0].ordinal, 1u) << where;
  EXPECT_EQ(qumat.unnamed_exports, 0u) << where;
  expect_system_imports(qumat, where);
}

TEST(ExportTable, VornexNamesAreExactlyTheHostsSymbols) {
  th::PeImage pe = image(th::vornex_path(), kBuilt);
  ASSERT_FALSE(pe.exports.empty());
  EXPECT_EQ(pe.machine, kBuilt == th::PeKind::kPe32 ? 0x14c : 0x8664);
  expect_vornex_names(pe, "VORNEX.dll");
  std::set<std::string> built = th::built_vornex_exports();
  ASSERT_FALSE(built.empty());
  EXPECT_EQ(names_of(pe), built) << "the exports VORNEX.def lists";
  // The exports the host resolves are all callable.
  th::Plugin dll(th::vornex_path());
  ASSERT_TRUE(dll.loaded());
  for (const auto& n : built) EXPECT_NE(dll.symbol(n.c_str()), nullptr) << n;
}

TEST(ExportTable, VornexImportsOnlySystemDlls) {
  th::PeImage pe = image(th::vornex_path(), kBuilt);
  ASSERT_FALSE(pe.imports.empty());
  expect_system_imports(pe, "VORNEX.dll");
}

TEST(ExportTable, QumatExportsSortingAtOrdinalOne) {
  expect_qumat_table(image(th::qumat_path(), kBuilt), "QUMAT.dll");
}

// The files users get are 32-bit whatever build runs the tests.
TEST(ExportTable, ShippedDllsAre32BitWithTheHostsSymbols) {
  const char* dir = std::getenv("VX_SHIPPED_DIR");
  if (!dir || !*dir) GTEST_SKIP() << "no folder of shipped DLLs named (VX_SHIPPED_DIR)";
  std::string folder = dir;
  if (folder.back() != '/' && folder.back() != '\\') folder += '/';
  th::PeImage vornex = image(folder + "VORNEX.dll", th::PeKind::kPe32);
  th::PeImage qumat = image(folder + "QUMAT.dll", th::PeKind::kPe32);
  EXPECT_EQ(vornex.machine, 0x14c);
  EXPECT_EQ(qumat.machine, 0x14c);
  expect_vornex_names(vornex, folder + "VORNEX.dll");
  EXPECT_FALSE(vornex.imports.empty());
  expect_system_imports(vornex, folder + "VORNEX.dll");
  expect_qumat_table(qumat, folder + "QUMAT.dll");
  th::PeImage wide;
  EXPECT_EQ(th::read_pe(slurp(folder + "VORNEX.dll"), th::PeKind::kPe32Plus, &wide),
            "a PE32 file (32-bit), not PE32+");
}

void put32(std::string& b, size_t off, uint32_t v) { std::memcpy(&b[off], &v, 4); }
void put16(std::string& b, size_t off, uint16_t v) { std::memcpy(&b[off], &v, 2); }
uint32_t get32(const std::string& b, size_t off) {
  uint32_t v;
  std::memcpy(&v, &b[off], 4);
  return v;
}

TEST(ExportTable, OtherWidthsAndDamagedHeadersAreRefused) {
  const std::string good = slurp(th::vornex_path());
  th::PeImage pe;
  ASSERT_EQ(th::read_pe(good, kBuilt, &pe), "");
  const size_t edir = pe.export_directory_at;
  ASSERT_NE(edir, 0u);
  EXPECT_EQ(th::read_pe(good, kOther, &pe), kBuilt == th::PeKind::kPe32
                                                ? "a PE32 file (32-bit), not PE32+"
                                                : "a PE32+ file (64-bit), not PE32");
  EXPECT_TRUE(pe.exports.empty()) << "a refused file leaves nothing read";

  const size_t peh = get32(good, 0x3C);
  const size_t opt = peh + 24;
  const size_t dirs = opt + (kBuilt == th::PeKind::kPe32 ? 96 : 112);
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
    const char* message;  // the refusal begins so
  };
  const Case cases[] = {
      {"an empty file", [](std::string& b) { b.clear(); }, "not a DOS/PE file"},
      {"cut inside the DOS header", [](std::string& b) { b.resize(0x30); }, "the DOS header is cut short"},
      {"the PE header placed past the end", [](std::string& b) { put32(b, 0x3C, 0xFFFFFFF0u); },
       "no PE signature at 0xfffffff0"},
      {"cut after the file header", [&](std::string& b) { b.resize(opt); }, "the optional header is cut short"},
      {"an unknown optional header", [&](std::string& b) { put16(b, opt, 0x107); },
       "unknown optional header magic 0x107"},
      {"the other width's magic on this width's header",
       [&](std::string& b) { put16(b, opt, kBuilt == th::PeKind::kPe32 ? 0x20b : 0x10b); }, "a PE32"},
      {"the machine of the other width", [&](std::string& b) { put16(b, peh + 4, 0x1c0); }, "machine 0x1c0"},
      {"a tiny optional header", [&](std::string& b) { put16(b, peh + 20, 8); }, "the optional header is cut short"},
      {"65535 sections", [&](std::string& b) { put16(b, peh + 6, 0xFFFF); },
       "the section table lies past the end of the file"},
      {"the export directory far away", [&](std::string& b) { put32(b, dirs, 0x7FFFFFF0u); },
       "the export directory at 0x7ffffff0 lies outside the file"},
      {"two billion export names", [&](std::string& b) { put32(b, edir + 24, 0x7FFFFFFFu); }, "more export names"},
      {"two billion exports", [&](std::string& b) { put32(b, edir + 20, 0x7FFFFFFFu); },
       "the export address table lies outside the file"},
      {"a name pointer far away",
       [&](std::string& b) {
         uint32_t names_rva = get32(b, edir + 32);
         put32(b, edir + 32, names_rva + 0x40000000u);
       },
       "the export name tables lie outside the file"},
      {"the import directory far away", [&](std::string& b) { put32(b, dirs + 8, 0x7FFFFFF0u); },
       "the import directory runs outside the file"},
      {"cut inside the export tables", [&](std::string& b) { b.resize(edir + 48); }, ""},  // any message
  };
  for (const Case& c : cases) {
    std::string bytes = good;
    c.damage(bytes);
    std::string why = th::read_pe(bytes, kBuilt, &pe);
    EXPECT_NE(why, "") << c.what;
    EXPECT_EQ(why.rfind(c.message, 0), 0u) << c.what << ": " << why;
  }
}

}  // namespace
