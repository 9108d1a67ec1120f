// Whole-market sweeps of savedata: 5,000 calls (1,000 without --full), each
// for another security, through VORNEX.dll's export table. Each scenario
// prints the median time per call over repeated sweeps, the floor (what the
// call cannot avoid, done with plain Win32 calls: the settings keys it reads
// through the profile-string reader, and opening, reading and closing the
// same data file), and their ratio; then a second line against the file
// work alone (the floor without the settings reads). The sweeps of readdata
// and readfile are readdata_bench.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "customdata/bench/sweep_files.h"
#include "host/call.h"
#include "host/testing/bench.h"
#include "host/plugin.h"

namespace {

int g_securities = 5000;
int g_runs = 9;
constexpr double kTarget = 1.5;
const int64_t kFirstDay = th::utc(2023, 1, 3);

std::string records(int n, int64_t first_day) {
  std::string out(static_cast<size_t>(n) * 8, '\0');
  for (int k = 0; k < n; ++k) {
    int32_t day = static_cast<int32_t>(first_day + static_cast<int64_t>(k) * 86400);
    float v = 1.0f + k;
    std::memcpy(&out[k * 8], &day, 4);
    std::memcpy(&out[k * 8 + 4], &v, 4);
  }
  return out;
}

// The sweeps timed: the calls, their floor, and the floor's file work alone.
enum Sweep { kCall, kFloor, kFile };

void report(const std::string& name, const th::SweepTimer& t) {
  double c = t.median_us(kCall), f = t.median_us(kFloor);
  std::printf("%s: call=%.1fus floor=%.1fus ratio=%.2f target=%.1f\n", name.c_str(), c, f, c / f, kTarget);
  th::print_against_file_work(name, c, t.median_us(kFile));
}

}  // namespace

int main(int argc, char** argv) {
  if (!th::full_run(argc, argv)) {
    g_securities = 1000;
    g_runs = 5;
  }
  const int n = g_securities;
  cdb::host() = th::exe_folder();
  const std::string& host = cdb::host();
  th::Plugin dll(th::vornex_path());
  if (!dll.loaded()) {
    std::printf("VORNEX.dll not loaded\n");
    return 1;
  }
  const std::string ini = host + "VORNEX.ini";
  cdb::write_settings();
  CreateDirectoryA((host + "userdata").c_str(), nullptr);
  CreateDirectoryA((host + "userdata\\SelfData").c_str(), nullptr);
  CreateDirectoryA((host + "userdata\\SelfData\\DATA12").c_str(), nullptr);
  DeleteFileA((host + "VORNEX.log").c_str());

  std::vector<std::string> codes, paths12;
  for (int i = 0; i < n; ++i) {
    codes.push_back(cdb::code_of(i, n));
    paths12.push_back(cdb::data_file("DATA12", i, n));
  }
  const std::string year = records(250, kFirstDay);
  char buf[32];

  // savedata, set 12, 250-day files: a sweep stores the next day for every
  // security (an append), a second sweep on the same day replaces it.
  std::vector<float> closes(250, 10.0f);
  for (const char* mode : {"append", "same-day"}) {
    th::SweepTimer t(3, n);
    for (int run = 0; run < g_runs; ++run) {
      for (int i = 0; i < n; ++i) cdb::write_bytes(paths12[i], year);
      int64_t last_day = kFirstDay + 250LL * 86400;
      th::Call c(th::daily_bars(last_day - 249LL * 86400, closes));
      c.series(std::vector<float>(250, 3.5f)).arg2(12);
      if (std::strcmp(mode, "same-day") == 0) {
        for (int i = 0; i < n; ++i) {
          c.code(codes[i]);
          dll.call("_savedata@4", c.record());
        }
        c.series(std::vector<float>(250, 4.5f));
      }
      auto call = [&](int i) {
        c.code(codes[i]);
        dll.call("_savedata@4", c.record());
      };
      auto floor = [&](int i) {
        cdb::read_keys(ini.c_str(), "12");
        cdb::open_read_close(paths12[i], 8, 8, buf);
      };
      auto file = [&](int i) { cdb::open_read_close(paths12[i], 8, 8, buf); };
      t.round({call, floor, file});
    }
    report(std::string("savedata set 12, 250-day files, ") + mode + ", " + std::to_string(n) + " securities", t);
  }
  return 0;
}
