// Whole-market sweep of almtime: 5,000 calls (1,000 without --full), each
// for another security, on a 240-bar minute series, against an ALERT.DAT of
// 10 kinds and 4,000 records. almtime reads no settings, so its file work
// alone is one floor: opening, reading and closing the same alert file with
// plain Win32 calls. The other is one attribute query of the file, what a
// call costs at least while the file is kept in memory.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "automation/tests/alert_sweep.h"
#include "host/call.h"
#include "host/testing/test_folder.h"
#include "host/testing/bench.h"
#include "host/plugin.h"

namespace {

constexpr int kRecords = th::kSweepAlertRecords;
constexpr int kBars = 240;

bool floor_call(const std::string& path, std::vector<char>& buf) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD got = 0;
  ReadFile(h, buf.data(), static_cast<DWORD>(buf.size()), &got, nullptr);
  CloseHandle(h);
  return got > 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool full = th::full_run(argc, argv);
  const int kCalls = full ? 5000 : 1000;
  const int kRuns = full ? 9 : 5;
  th::reset_host_dir();
  const int32_t first_bar = static_cast<int32_t>(th::utc(2024, 1, 2, 9, 30));
  std::string bytes = th::sweep_alert_file(first_bar);
  th::write_file("userdata\\self\\ALERT.DAT", bytes);
  const std::string path = th::host_path("userdata\\self\\ALERT.DAT");
  th::let_files_settle();

  th::Plugin dll(th::vornex_path());
  if (!dll.loaded()) {
    std::printf("VORNEX.dll not loaded\n");
    return 1;
  }
  std::vector<th::Call> calls;
  calls.reserve(kCalls);
  for (int i = 0; i < kCalls; ++i) {
    calls.emplace_back(th::spaced_bars(first_bar, 60, std::vector<float>(kBars, 10.0f)));
    calls.back().code(th::sweep_code(i)).period(1);
  }
  std::vector<tagCALCINFO*> records;
  for (auto& c : calls) records.push_back(c.record());
  th::ExportFn almtime = dll.fn("_almtime@4");

  // Check once that the sweep does real work: the securities with alerts
  // get their minutes marked.
  int marked = 0, with_alerts = 0;
  for (int i = 0; i < kCalls; ++i) {
    if (almtime(records[i]) == 0) ++with_alerts;
    for (float v : calls[i].result()) marked += v != th::kUntouched;
  }
  if (with_alerts == 0) {
    std::printf("almtime marked nothing\n");
    return 1;
  }
  std::vector<char> buf(bytes.size() + 4096);
  if (!floor_call(path, buf)) {
    std::printf("floor: alert file not read\n");
    return 1;
  }

  th::SweepTimer t(3, kCalls);
  for (int run = 0; run < kRuns; ++run) {
    t.round({[&](int i) { almtime(records[i]); }, [&](int) { floor_call(path, buf); },
             [&](int) { th::query_attributes(path); }});
  }
  double c = t.median_us(0), f = t.median_us(1);
  std::printf("almtime sweep: %d calls, %d-record ALERT.DAT (%zu bytes), %d-bar minute series, "
              "%d securities with alerts, %d minutes marked; median %.1f us/call, floor %.1f "
              "us/call (open/read/close) ratio=%.2f target=1.5\n",
              kCalls, kRecords, bytes.size(), kBars, with_alerts, marked, c, f, c / f);
  th::print_against_attributes("almtime sweep, " + std::to_string(kRecords) + "-record ALERT.DAT, " +
                                   std::to_string(kCalls) + " securities",
                               c, t.median_us(2));
  return 0;
}
