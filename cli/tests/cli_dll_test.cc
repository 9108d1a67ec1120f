// The built DLLs as users receive them: both carry the version resource of
// the one version number, and the chart of a real export call puts its
// marks and its line on the bars the export wrote.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "cli/plot.h"
#include "host/call.h"
#include "host/testing/test_folder.h"
#include "host/plugin.h"
#include "vx_version.h"

namespace {

// The version test reads resources straight from the DLL files through the Windows version API.
// The other tests call exports of the loaded DLL with the record of a th::Call and look at what
// the call left behind. The chart tests copy that call's bars, result slots and return value into
// a cli::PlotInput, draw it with cli::plot_svg and pick the tags out of the SVG text again by
// regular expression.
struct Version {
  bool found = false;
  DWORD ms = 0, ls = 0;
  std::string file_version, product_name, description;
};

// Looks only in the string table for US English, Unicode (040904b0), so strings filed under
// another language come back empty. The pointer leads into info, hence the copy into a
// std::string.
std::string string_value(const std::vector<char>& info, const char* name) {
  void* p = nullptr;
  UINT n = 0;
  std::string key = std::string("\\StringFileInfo\\040904b0\\") + name;
  if (!VerQueryValueA(info.data(), key.c_str(), &p, &n) || !p || n == 0) return "";
  return std::string(static_cast<const char*>(p));
}

// A failure at any step up to the fixed block leaves found false, so the caller can tell a missing
// resource from a wrong number.
Version read_version(const std::string& path) {
  Version v;
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
  if (size == 0) return v;
  std::vector<char> info(size);
  if (!GetFileVersionInfoA(path.c_str(), 0, size, info.data())) return v;
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT n = 0;
  if (!VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &n) || !fixed) return v;
  v.found = true;
  v.ms = fixed->dwFileVersionMS;
  v.ls = fixed->dwFileVersionLS;
  v.file_version = string_value(info, "FileVersion");
  v.product_name = string_value(info, "ProductName");
  v.description = string_value(info, "FileDescription");
  return v;
}

TEST(Package, BothDllsCarryTheOneVersionNumber) {
  std::vector<std::string> dlls = {th::vornex_path()};
  // The second DLL is checked only where it exists; without it the test runs on the first alone.
  if (GetFileAttributesA(th::qumat_path().c_str()) != INVALID_FILE_ATTRIBUTES)
    dlls.push_back(th::qumat_path());
  for (const std::string& dll : dlls) {
    Version v = read_version(dll);
    ASSERT_TRUE(v.found) << dll;
    // MAKELONG takes the low word first: version 2.3.1 must give ms 0x00020003 and ls 0x00010000,
    // so the fourth number has to be 0.
    EXPECT_EQ(v.ms, static_cast<DWORD>(MAKELONG(VX_VERSION_MINOR, VX_VERSION_MAJOR))) << dll;
    EXPECT_EQ(v.ls, static_cast<DWORD>(MAKELONG(0, VX_VERSION_PATCH))) << dll;
    EXPECT_EQ(v.file_version, VX_VERSION_TEXT) << dll;
    EXPECT_FALSE(v.product_name.empty()) << dll;
    EXPECT_FALSE(v.description.empty()) << dll;
  }
}

// Binary mode keeps the CR LF pairs that the search for a setting's line relies on. A file that
// can't be opened gives an empty string, which the caller asserts against.
std::string sample(const char* name) {
  std::ifstream in(std::string(VX_SOURCE_DIR) + "/samples/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class Samples : public th::HostTest {
 protected:
  th::Plugin dll{th::vornex_path()};
  int add_to_block_3() {
    th::Call c(th::daily_bars(th::utc(2024, 1, 2), {10, 11}));
    c.number(1).arg2(3);
    return dll.call("_save2blk@4", c.record());
  }
};

// The sample settings are GBK with every key commented out: as shipped they
// change nothing, and a key taken in by removing its ';' is read (its
// Chinese section and value included).
TEST_F(Samples, VornexIniChangesNothingUntilAKeyIsTakenIn) {
  ASSERT_NE(dll.fn("_save2blk@4"), nullptr);
  std::string ini = sample("VORNEX.ini");
  ASSERT_FALSE(ini.empty());
  th::make_dirs("userdata\\block");
  th::write_file("VORNEX.ini", ini);
  ASSERT_EQ(add_to_block_3(), 1);
  EXPECT_TRUE(th::exists("userdata\\block\\自选股3.BLK"));

  // The line break in the pattern ties the match to the start of a line; at + 2 skips it, so the
  // one character erased is the ';'.
  size_t at = ini.find("\r\n;3=");
  ASSERT_NE(at, std::string::npos);
  ini.erase(at + 2, 1);
  th::write_file("VORNEX.ini", ini);
  // The DLL stays loaded between the two calls, so the changed setting must take effect without a
  // reload.
  ASSERT_EQ(add_to_block_3(), 1);
  EXPECT_TRUE(th::exists("userdata\\block\\突破.BLK"));
}

// The leading space keeps "x" from matching inside cx="...". A missing attribute gives "", on
// which std::stod and std::stoi throw and so fail the test.
std::string attr(const std::string& e, const std::string& name) {
  std::smatch m;
  return std::regex_search(e, m, std::regex(" " + name + "=\"([^\"]*)\"")) ? m[1].str() : "";
}

// Finds opening tags only, and only those whose attributes begin exactly as head says. The closing
// quote in head matters: class="mark" must not also find class="mark-label".
std::vector<std::string> elements(const std::string& svg, const std::string& head) {
  std::vector<std::string> out;
  std::regex re("<" + head + "[^>]*>");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), re); it != std::sregex_iterator(); ++it)
    out.push_back((*it)[0].str());
  return out;
}

class Chart : public th::HostTest {
 protected:
  th::Plugin dll{th::vornex_path()};
};

TEST_F(Chart, TrendLineMarksSitOnThePivotBarsTheExportMarked) {
  ASSERT_NE(dll.fn("_Tline@4"), nullptr);
  std::vector<float> closes;
  // The sine repeats about every 20 bars, which puts some six waves into the 120 bars and gives
  // the export peaks to mark.
  for (int i = 0; i < 120; ++i) closes.push_back(20 + 3 * std::sin(i * 0.31f) - i * 0.02f);
  th::Call c(th::daily_bars(th::utc(2024, 1, 2), closes));
  std::vector<float> highs;
  for (const QuoteBar& b : c.bar_list()) highs.push_back(b.high);
  c.series(highs, 0).arg2(5);
  int ret = dll.call("_Tline@4", c.record());
  ASSERT_GE(ret, 0);

  std::set<int> marked;
  // Slots before the returned index don't count, nor do those holding 0 or still the value from
  // before the call.
  for (int i = ret; i < c.count(); ++i)
    if (c.result()[i] != 0 && c.result()[i] != th::kUntouched) marked.insert(i);
  ASSERT_FALSE(marked.empty());

  cli::PlotInput in;
  in.bars = c.bar_list();
  in.result = c.result();
  in.untouched = th::kUntouched;
  in.returned = ret;
  in.series = highs;
  std::string svg = cli::plot_svg(in, cli::plot_style("Tline"));
  cli::PlotLayout l = cli::plot_layout(c.count());
  std::set<int> drawn;
  for (const std::string& e : elements(svg, "circle class=\"mark\"")) {
    int bar = std::stoi(attr(e, "data-bar"));
    drawn.insert(bar);
    EXPECT_NEAR(std::stod(attr(e, "cx")), l.bar_x(bar), 0.01) << bar;
  }
  // Comparing sets catches both a pivot without a mark and a mark on a bar that was not a pivot.
  EXPECT_EQ(drawn, marked);
  for (const std::string& e : elements(svg, "text class=\"mark-label\"")) {
    int bar = std::stoi(attr(e, "data-bar"));
    EXPECT_NEAR(std::stod(attr(e, "x")), l.bar_x(bar), 0.01) << bar;
  }
}

TEST_F(Chart, SeriesResultsAreDrawnFromTheReturnedIndexOn) {
  std::vector<float> v(30, 100);
  th::Call c(th::spaced_bars(th::utc(2024, 3, 1, 1, 30), 3, v));
  c.period(2).series(v, 4).arg2(9);
  int ret = dll.call("_SumSec@4", c.record());
  ASSERT_EQ(ret, 4);
  cli::PlotInput in;
  in.bars = c.bar_list();
  in.result = c.result();
  in.untouched = th::kUntouched;
  in.returned = ret;
  std::string svg = cli::plot_svg(in, cli::plot_style("SumSec"));
  std::vector<std::string> lines = elements(svg, "polyline class=\"result-line\"");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(attr(lines[0], "data-from"), "4");
  std::string pts = attr(lines[0], "points");
  std::regex pt("([-0-9.]+),([-0-9.]+)");
  cli::PlotLayout l = cli::plot_layout(c.count());
  // k is the bar each point should stand on. Ending at count() proves one point for each of the
  // bars 4 to 29, with none left out or added.
  int k = 4;
  for (auto it = std::sregex_iterator(pts.begin(), pts.end(), pt); it != std::sregex_iterator(); ++it, ++k)
    EXPECT_NEAR(std::stod((*it)[1].str()), l.bar_x(k), 0.01) << k;
  EXPECT_EQ(k, c.count());
}

TEST_F(Chart, DealsAreBuyAndSellMarksOnTheBarsDealWrote) {
  ASSERT_TRUE(dll.fn("_Deal@4")) << "VORNEX.dll lacks Deal";
  th::write_file("7.dat",
                 "时间,动作,价格,数量,代码\r\n"
                 "2024-01-04 10:00,开多,10.02,500,600000\r\n"
                 "2024-01-08 14:50:30,平多,10.30,500,600000\r\n"
                 "2024-01-10 10:00,开空,10.50,300,600000\r\n");
  std::vector<float> closes(12, 10);
  th::Call c(th::daily_bars(th::utc(2024, 1, 2), closes));
  c.series(closes, 0).arg2(7);
  int ret = dll.call("_Deal@4", c.record());
  ASSERT_EQ(ret, 0);
  std::map<int, float> wrote;
  for (int i = 0; i < c.count(); ++i)
    if (c.result()[i] != 0 && c.result()[i] != th::kUntouched) wrote[i] = c.result()[i];
  // The three deals fall on three different days, so each gets a slot of its own.
  ASSERT_EQ(wrote.size(), 3u);

  cli::PlotInput in;
  in.bars = c.bar_list();
  in.result = c.result();
  in.untouched = th::kUntouched;
  in.returned = ret;
  // NAN stands for the series in argument 1. Argument 3 is left out, and the sides expected below
  // hold only if that reads as mode 0.
  in.args = {NAN, 7};
  std::vector<cli::TradeMark> marks = cli::trade_marks("Deal", in);
  ASSERT_EQ(marks.size(), 3u);
  const int sides[] = {1, -1, -1};  // 开多 buys, 平多 and 开空 sell
  // The map runs in ascending bar order, so this pairing also requires trade_marks to return its
  // marks in that order.
  auto it = wrote.begin();
  for (size_t k = 0; k < marks.size(); ++k, ++it) {
    EXPECT_EQ(marks[k].bar, it->first);
    EXPECT_EQ(marks[k].side, sides[k]) << marks[k].label;
  }
  std::string svg = cli::plot_svg(in, cli::plot_style("Deal"), "Deal");
  EXPECT_EQ(elements(svg, "path class=\"trade buy\"").size(), 1u);
  EXPECT_EQ(elements(svg, "path class=\"trade sell\"").size(), 2u);
}

}  // namespace
