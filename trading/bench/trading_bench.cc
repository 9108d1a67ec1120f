// Whole-market sweeps of Trade, TradeTime and Deal: 5,000 calls (1,000
// without --full), each for another security. Trade on 250 day bars and
// TradeTime on a 240-bar minute series read one account file of 2,000
// entries; Deal replays a trade log of 20,000 lines onto 250 day bars.
//
// Each sweep is set against three floors measured in the same run with
// plain Win32 calls:
// - what a call reading its file cannot avoid: the settings keys it reads
//   through the profile-string reader and opening, reading and closing its
//   file (target 1.5);
// - that file work alone (target 1.5);
// - one attribute query of its file and one of VORNEX.ini, what a call
//   costs at least while both are kept in memory (target 2): the settings
//   are kept too and asked at every call, so an edit of them counts at once.
// Deal writes one log entry at every call ("Deal " and the code), so that
// entry, done with plain calls, is part of each of its floors.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host/call.h"
#include "host/testing/test_folder.h"
#include "host/testing/bench.h"
#include "host/plugin.h"
#include "trading/tests/trading_sweep.h"

namespace {

// Reads the file whole in 64 KB blocks with plain calls; false when it
// cannot be opened.
bool read_whole(const std::string& path, std::vector<char>& buf) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD got = 0;
  while (ReadFile(h, buf.data(), static_cast<DWORD>(buf.size()), &got, nullptr) && got > 0) {
  }
  CloseHandle(h);
  return true;
}

struct Sweep {
  std::string name;      // "Trade sweep, 2000-entry account file, 5000 securities"
  std::string function;  // decorated export name
  std::vector<th::Call> calls;
  std::function<std::string()> settings;  // the floor's settings reads; the file's path
  std::string path;
  bool logs = false;  // writes one log entry a call
};

void log_floor(const Sweep& s) {
  if (s.logs) th::append_log_entry("\n26-01-01 00:00:00 -> Deal 600000\n");
}

// Times the sweep against its floors and prints its lines.
void run(th::Plugin& dll, Sweep& s, const std::string& ini, int runs, const char* floor_note) {
  th::ExportFn fn = dll.fn(s.function.c_str());
  std::vector<tagCALCINFO*> records;
  for (auto& c : s.calls) records.push_back(c.record());
  const int n = static_cast<int>(records.size());
  std::vector<char> buf(64 * 1024);
  th::SweepTimer t(6, n);
  for (int r = 0; r < runs; ++r) {
    t.round({[&](int i) { fn(records[i]); },
             [&](int) {
               read_whole(s.settings(), buf);
               log_floor(s);
             },
             [&](int) { s.settings(); },
             [&](int) {
               read_whole(s.path, buf);
               log_floor(s);
             },
             [&](int) {
               th::query_attributes(s.path);
               log_floor(s);
             },
             [&](int) { th::query_attributes(ini); }});
  }
  const double c = t.median_us(0), f = t.median_us(1), file = t.median_us(3);
  std::printf("%s: floor split: settings %.1f us/call, file work %.1f us/call\n", s.name.c_str(),
              t.median_us(2), file);
  std::printf("%s: median %.1f us/call, floor %.1f us/call (%s) ratio=%.2f target=1.5\n",
              s.name.c_str(), c, f, floor_note, c / f);
  th::print_against_file_work(s.name, c, file);
  std::printf("%s: attribute floor split: its file %.1f us/call%s, VORNEX.ini %.1f us/call\n",
              s.name.c_str(), t.median_us(4), s.logs ? " with the log entry" : "", t.median_us(5));
  th::print_against_attributes(
      s.name, c, t.median_us(4) + t.median_us(5),
      s.logs ? "one attribute query of its file and one of VORNEX.ini, and the log entry, a call"
             : "one attribute query of its file and one of VORNEX.ini a call");
}

}  // namespace

int main(int argc, char** argv) {
  const bool full = th::full_run(argc, argv);
  const int kCalls = full ? th::kSweepSecurities : 1000;
  const int kRuns = full ? 9 : 5;
  th::reset_host_dir();
  const std::string host = th::exe_folder();
  const std::string ini = host + "VORNEX.ini";
  // A settings file as a user has it: roots and names, none for this account.
  th::write_ini("[路径]\nMT4_PATH=C:\\MT4\\\n[板块名]\n1=强势股\n2=观察\n[文件名]\n1=成交.txt\n");
  const int64_t first_day = th::utc(2024, 1, 2);
  th::write_file("USERDATA\\SELF\\账户1.inv", th::sweep_account_file(first_day));
  th::write_file("成交.txt", th::sweep_trade_log(first_day));
  th::let_files_settle();

  th::Plugin dll(th::vornex_path());
  if (!dll.loaded()) {
    std::printf("VORNEX.dll not loaded\n");
    return 1;
  }
  auto account_settings = [&] {
    char root[MAX_PATH], name[MAX_PATH];
    GetPrivateProfileStringA("路径", "INV_PATH", host.c_str(), root, sizeof root, ini.c_str());
    GetPrivateProfileStringA("投资账户", "1", "账户1.inv", name, sizeof name, ini.c_str());
    return std::string(root) + "USERDATA\\SELF\\" + name;
  };
  auto log_settings = [&] {
    char root[MAX_PATH], name[MAX_PATH];
    GetPrivateProfileStringA("路径", "DATA_PATH", host.c_str(), root, sizeof root, ini.c_str());
    GetPrivateProfileStringA("文件名", "1", "1.dat", name, sizeof name, ini.c_str());
    return std::string(root) + name;
  };
  const std::vector<float> days(th::kSweepDays, 10.0f);
  // TradeTime's minute series: the morning of the entries' last day, so
  // every entry is before its last bar and the whole file is scanned.
  const int64_t last_entry_day = first_day + 86400LL * 239;
  const std::vector<float> minutes(240, 10.0f);

  Sweep trade{"Trade sweep, " + std::to_string(th::kSweepAccountEntries) + "-entry account file, " +
                  std::to_string(kCalls) + " securities",
              "_Trade@4", {}, account_settings, account_settings()};
  Sweep trade_time{"TradeTime sweep, " + std::to_string(th::kSweepAccountEntries) +
                       "-entry account file, 240-minute series, " + std::to_string(kCalls) +
                       " securities",
                   "_TradeTime@4", {}, account_settings, account_settings()};
  Sweep deal{"Deal sweep, " + std::to_string(th::kSweepTradeLogLines) + "-line trade log, " +
                 std::to_string(kCalls) + " securities",
             "_Deal@4", {}, log_settings, log_settings(), true};
  // Without --full the calls are spread over the whole market.
  for (int k = 0; k < kCalls; ++k) {
    const int i = k * th::kSweepSecurities / kCalls;
    trade.calls.emplace_back(th::daily_bars(first_day, days));
    trade.calls.back().code(th::sweep_code(i)).number(1).arg2(i % 4 + 1);
    trade_time.calls.emplace_back(th::spaced_bars(last_entry_day + 9 * 3600 + 1800, 60, minutes));
    trade_time.calls.back().code(th::sweep_code(i)).period(1).series(minutes, 0).arg2(1);
    deal.calls.emplace_back(th::daily_bars(first_day, days));
    deal.calls.back().code(th::sweep_code(i)).start(0).arg2(1).arg3(0);
  }

  // Check once that every sweep does real work: every call succeeds and
  // values are written.
  std::vector<char> buf(64 * 1024);
  for (Sweep* s : {&trade, &trade_time, &deal}) {
    th::ExportFn fn = dll.fn(s->function.c_str());
    int written = 0;
    for (auto& c : s->calls) {
      if (fn(c.record()) != 0) {
        std::printf("%s failed\n", s->function.c_str());
        return 1;
      }
      for (float v : c.result()) written += v != 0;
    }
    if (written == 0 || !read_whole(s->path, buf)) {
      std::printf("%s: nothing written, or its file not read by the floor\n", s->function.c_str());
      return 1;
    }
    std::printf("%s: %d values written\n", s->name.c_str(), written);
  }
  DeleteFileA("VORNEX.log");

  run(dll, trade, ini, kRuns, "2 profile strings + open/read/close");
  run(dll, trade_time, ini, kRuns, "2 profile strings + open/read/close");
  run(dll, deal, ini, kRuns, "2 profile strings + open/read/close + the log entry");
  return 0;
}
