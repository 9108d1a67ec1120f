// Benchmark: SORTING after its first call (the list in memory, no request)
// against VORNEX's msg, a call that does nothing. The list is served once
// by a loopback server: 300 entries over two pages.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "dragon/tests/loopback_server.h"
#include "host/testing/bench.h"
#include "host/call.h"
#include "host/testing/test_folder.h"
#include "host/plugin.h"

namespace {

// Fields 1, 6 and 44 carry the values an entry is made from; the others are filler that brings the
// record to the 44 fields make_entry asks for.
std::string record(const std::string& code, int amount) {
  std::string r;
  for (int i = 1; i <= 44; ++i) {
    if (i > 1) r += "|";
    if (i == 1) r += code;
    else if (i == 6) r += std::to_string(amount);
    else if (i == 44) r += u8"成功率" + std::to_string(amount % 100) + "%";
    else r += "f";
  }
  return r;
}

// Row k of the whole list (first + i) has code 600000 + k and amount 10000 * k + 12345, so a value
// can be worked out from its position: row 290 is 600290 with amount 2912345 and rate 45%.
std::string page_body(int first, int n, int total_pages) {
  std::string s = "{\"TotalPage\":" + std::to_string(total_pages) +
                  ",\"ConsumeMSecond\":1,\"FieldName\":\"SCode,JGJMMoney,DP\",\"Data\":[\"";
  for (int i = 0; i < n; ++i) {
    char code[16];
    std::snprintf(code, sizeof code, "%06d", 600000 + first + i);
    s += (i ? "\",\"" : "") + record(code, 10000 * (first + i) + 12345);
  }
  return s + "\"]}]}";
}

// Median over runs of the time per call, in nanoseconds.
template <class F>
double median_ns(F call, int runs, int calls) {
  std::vector<double> per;
  for (int r = 0; r < runs; ++r) {
    double t0 = th::now_us() * 1e-6;
    for (int i = 0; i < calls; ++i) call(i);
    per.push_back((th::now_us() * 1e-6 - t0) * 1e9 / calls);
  }
  std::sort(per.begin(), per.end());
  // Needs at least one run, or there is no element to read. With 21 runs this is index 10, the
  // true middle.
  return per[per.size() / 2];
}

}  // namespace

int main() {
  qt::LoopbackServer server([](const std::string& target) {
    qt::Reply r;
    // The closing ampersand keeps a page such as 20 from matching.
    bool second = target.find("&pageNum=2&") != std::string::npos;
    r.body = second ? page_body(200, 100, 2) : page_body(0, 200, 2);
    return r;
  });
  if (!server.running()) {
    std::printf("dragon_bench: no loopback server\n");
    return 1;
  }
  // The port is known only once the server runs, so the setting is written here, before the
  // plugins are set up.
  th::write_file("QUMAT.ini",
                 "[接口]\r\ndata_interface_host=127.0.0.1:" + std::to_string(server.port()) + "\r\n");
  th::Plugin vornex(th::vornex_path()), qumat(th::qumat_path());
  th::ExportFn msg = vornex.fn("?msg@@YGHPAUtagCALCINFO@@@Z");
  th::ExportFn sorting = qumat.fn("_SORTING@4");
  if (!msg || !sorting) {
    std::printf("dragon_bench: exports missing\n");
    return 1;
  }

  th::Call present(th::daily_bars(th::utc(2024, 5, 6), std::vector<float>(250, 10.0f)));
  present.code("600290").number(2);  // the last entry but ten
  // Code 000001 lies outside 600000 to 600299, so this call looks up a code that is not in the
  // list.
  th::Call absent(th::daily_bars(th::utc(2024, 5, 6), std::vector<float>(250, 10.0f)));
  absent.code("000001").number(1);
  tagCALCINFO* p = present.record();
  tagCALCINFO* a = absent.record();

  double t0 = th::now_us() * 1e-6;
  sorting(p);  // the first call loads the list
  double first_ms = (th::now_us() * 1e-6 - t0) * 1e3;
  // Amount 2912345 / 10000 is 291.2345, which rounds to 291.23. The three requests are the probe
  // for the page count and one for each page.
  if (present.result().back() != 291.23f || server.requests().size() != 3) {
    std::printf("dragon_bench: the list did not load (%g, %u requests)\n", present.result().back(),
                static_cast<unsigned>(server.requests().size()));
    return 1;
  }

  const int runs = 21, calls = 200000;
  // Even indexes ask for the present code and odd ones for the absent code, so hits and misses
  // weigh the same. The msg loop alternates in the same way, which keeps the loop's own cost equal
  // in both figures.
  double s = median_ns([&](int i) { sorting((i & 1) ? a : p); }, runs, calls);
  double m = median_ns([&](int i) { msg((i & 1) ? a : p); }, runs, calls);
  // This is only reported and leaves the exit code at 0, as does a ratio above the printed target.
  if (server.requests().size() != 3) std::printf("dragon_bench: later calls made requests\n");
  std::printf("SORTING after the first call (300 entries; first call %.1f ms): %.1f ns/call, "
              "msg %.1f ns/call ratio=%.2f target=100\n",
              first_ms, s, m, s / m);
  return 0;
}
