// Whole-market sweep of Trade: 5,000 calls (1,000 without --full), each for
// another security, against one account file of 2,000 entries, on 250 day
// bars. The floor is what a call cannot avoid, done with plain Win32 calls:
// the two settings keys it reads through the profile-string reader
// (INV_PATH and the account's file name) and opening, reading and closing
// the account file. A second line sets the calls against that file work
// alone.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/call.h"
#include "host/testing/test_folder.h"
#include "host/testing/bench.h"
#include "host/plugin.h"

namespace {

constexpr int kEntries = 2000;

// 2,000 entries over 500 securities of the sweep, 4 each, in time order.
std::string account_file(int64_t first_day) {
  std::string f(520, '\0');
  for (int i = 0; i < kEntries; ++i) {
    std::string e(44, '\0');
    std::string code = th::sweep_code((i * 37) % 500 * 10);
    std::memcpy(&e[2], code.data(), code.size());
    int32_t kind = 2 + (i & 1);
    int32_t t = static_cast<int32_t>(first_day + 86400LL * (i * 240 / kEntries) + 7200);
    double price = 10 + i % 7, amount = 1000 + i, rate = 0.001;
    std::memcpy(&e[12], &kind, 4);
    std::memcpy(&e[16], &t, 4);
    std::memcpy(&e[20], &price, 8);
    std::memcpy(&e[28], &amount, 8);
    std::memcpy(&e[36], &rate, 8);
    f += e;
  }
  return f;
}

// The settings part of the floor: the account file's path.
std::string floor_settings(const std::string& ini, const std::string& host) {
  char root[MAX_PATH], name[MAX_PATH];
  GetPrivateProfileStringA("路径", "INV_PATH", host.c_str(), root, sizeof root, ini.c_str());
  GetPrivateProfileStringA("投资账户", "1", "账户1.inv", name, sizeof name, ini.c_str());
  return std::string(root) + "USERDATA\\SELF\\" + name;
}

// The file part: open, read whole in 64 KB blocks, close.
bool floor_file(const std::string& path, std::vector<char>& buf) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD got = 0;
  while (ReadFile(h, buf.data(), static_cast<DWORD>(buf.size()), &got, nullptr) && got > 0) {
  }
  CloseHandle(h);
  return true;
}

// One pass of the floor for one call.
bool floor_call(const std::string& ini, const std::string& host, std::vector<char>& buf) {
  return floor_file(floor_settings(ini, host), buf);
}

}  // namespace

int main(int argc, char** argv) {
  const bool full = th::full_run(argc, argv);
  const int kCalls = full ? 5000 : 1000;
  const int kRuns = full ? 9 : 5;
  th::reset_host_dir();
  const std::string host = th::exe_folder();
  const std::string ini = host + "VORNEX.ini";
  // A settings file as a user has it: roots and names, none for this account.
  th::write_ini("[路径]\nMT4_PATH=C:\\MT4\\\n[板块名]\n1=强势股\n2=观察\n[文件名]\n1=成交.txt\n");
  const int64_t first_day = th::utc(2024, 1, 2);
  th::write_file("USERDATA\\SELF\\账户1.inv", account_file(first_day));

  th::Plugin dll(th::vornex_path());
  if (!dll.loaded()) {
    std::printf("VORNEX.dll not loaded\n");
    return 1;
  }
  std::vector<float> closes(250, 10.0f);
  std::vector<th::Call> calls;
  calls.reserve(kCalls);
  for (int i = 0; i < kCalls; ++i) {
    calls.emplace_back(th::daily_bars(first_day, closes));
    calls.back().code(th::sweep_code(i)).number(1).arg2(i % 4 + 1);
  }
  std::vector<tagCALCINFO*> records;
  for (auto& c : calls) records.push_back(c.record());
  th::ExportFn trade = dll.fn("_Trade@4");

  // Check once that the sweep does real work: every call succeeds and the
  // securities with entries get values.
  int booked = 0;
  for (int i = 0; i < kCalls; ++i) {
    if (trade(records[i]) != 0) {
      std::printf("Trade failed for %s\n", th::sweep_code(i).c_str());
      return 1;
    }
    for (float v : calls[i].result()) booked += v != 0;
  }
  std::vector<char> buf(64 * 1024);
  if (!floor_call(ini, host, buf)) {
    std::printf("floor: account file not opened\n");
    return 1;
  }

  // The calls, the floor and its two parts, timed round after round.
  const std::string path = floor_settings(ini, host);
  th::SweepTimer t(4, kCalls);
  for (int run = 0; run < kRuns; ++run) {
    t.round({[&](int i) { trade(records[i]); }, [&](int) { floor_call(ini, host, buf); },
             [&](int) { floor_settings(ini, host); }, [&](int) { floor_file(path, buf); }});
  }
  double c = t.median_us(0), f = t.median_us(1), file = t.median_us(3);
  std::printf("Trade floor parts: settings %.1f us/call, account file %.1f us/call\n", t.median_us(2),
              file);
  std::printf("Trade sweep: %d calls, %d-entry account file, 250 day bars, %d bars booked; "
              "median %.1f us/call, floor %.1f us/call (2 profile strings + open/read/close) "
              "ratio=%.2f target=1.5\n",
              kCalls, kEntries, booked, c, f, c / f);
  th::print_against_file_work("Trade sweep, " + std::to_string(kEntries) + "-entry account file, " +
                                  std::to_string(kCalls) + " securities",
                              c, file);
  return 0;
}
