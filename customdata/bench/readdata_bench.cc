// Whole-market sweeps of readdata and readfile through VORNEX.dll's export
// table, each call for another security, onto 250 daily bars:
// - readdata over data files of 1,000 records (5,000 of them are about
//   40 MB: the copies of the whole sweep fit under the 64 MiB bound);
// - readdata over 5,000 files of 3,999 records (160 MB, more than the bound
//   holds) and of 4,000 records (each call logs that it reached the limit);
// - readfile over one numbered file of 4,000 floats, the same for every
//   security.
// Each sweep is set against floors measured in the same run with plain
// Win32 calls: what a call reading its file cannot avoid (the settings keys
// through the profile-string reader, and opening, reading and closing the
// file; target 1.5), that file work alone (target 1.5; 1.3 for the sweeps
// whose files do not fit), and, for the sweeps whose copies fit, one
// attribute query of the file and one of VORNEX.ini a call (target 2). The
// time of the first two sweeps (copies being taken, or turned away) and the
// process's private memory after each sweep are printed too.
//
// The 1,000-record and readfile sweeps take 1,000 securities and 5 rounds
// without --full; the sweeps whose files do not fit always take 5,000 (with
// fewer the files would fit), 3 rounds without --full.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "customdata/bench/sweep_files.h"
#include "customdata/tests/data_sweep.h"
#include "host/call.h"
#include "host/testing/bench.h"
#include "host/plugin.h"

namespace {

const int64_t kFirstDay = th::utc(2023, 1, 3);

// The process's private memory in MB: its committed private pages, walked
// with VirtualQuery (Wine's process memory counters give no private bytes).
double private_mb() {
  double total = 0;
  MEMORY_BASIC_INFORMATION m;
  for (const char* p = nullptr; VirtualQuery(p, &m, sizeof m) == sizeof m;) {
    if (m.State == MEM_COMMIT && m.Type == MEM_PRIVATE) total += static_cast<double>(m.RegionSize);
    const char* next = static_cast<const char*>(m.BaseAddress) + m.RegionSize;
    if (next <= p) break;
    p = next;
  }
  return total / (1 << 20);
}

// One attribute query of the file a call.
void attributes(const std::string& path) { th::query_attributes(path); }

struct Sweep {
  std::string name;
  const char* function;  // decorated export name
  th::Call call;                   // the call, made for each security in turn
  std::vector<std::string> codes;
  std::vector<std::string> paths;  // the file of each call
  std::string set_key;             // the [自定义数据名] key read ("" for readfile)
  DWORD read_bytes;                // what the call reads of its file
  bool fits;                       // the copies of the whole sweep fit the bound
  bool logs;                       // each call writes a log entry
};

void log_entry() { th::append_log_entry("\n26-01-01 00:00:00 -> readdata1 ...\n"); }

void run(th::Plugin& dll, Sweep& s, const std::string& ini, int runs) {
  th::ExportFn fn = dll.fn(s.function);
  auto call = [&](int i) { fn(s.call.code(s.codes[i]).record()); };
  const int n = static_cast<int>(s.codes.size());
  std::vector<char> buf(32000);
  // The first two sweeps alone: the copies are taken (or turned away).
  for (int warm = 0; warm < 2; ++warm) {
    const double t0 = th::now_us();
    for (int i = 0; i < n; ++i) call(i);
    std::printf("%s: sweep %d alone %.1f us/call\n", s.name.c_str(), warm + 1, (th::now_us() - t0) / n);
  }
  th::SweepTimer t(4, n);
  for (int r = 0; r < runs; ++r) {
    DeleteFileA("VORNEX.log");
    t.round({call,
             [&](int i) {
               if (!s.set_key.empty()) {
                 cdb::read_keys(ini.c_str(), s.set_key.c_str());
               } else {
                 char b[MAX_PATH];
                 GetPrivateProfileStringA("路径", "DATA_PATH", cdb::host().c_str(), b, sizeof b, ini.c_str());
                 GetPrivateProfileStringA("文件名", "5", "5.dat", b, sizeof b, ini.c_str());
               }
               cdb::open_read_close(s.paths[i], s.read_bytes, 0, buf.data());
               if (s.logs) log_entry();
             },
             [&](int i) {
               cdb::open_read_close(s.paths[i], s.read_bytes, 0, buf.data());
               if (s.logs) log_entry();
             },
             [&](int i) {
               attributes(s.paths[i]);
               attributes(ini);
               if (s.logs) log_entry();
             }});
  }
  const double c = t.median_us(0), f = t.median_us(1), file = t.median_us(2), attr = t.median_us(3);
  std::printf("%s: call=%.1fus floor=%.1fus ratio=%.2f target=1.5\n", s.name.c_str(), c, f, c / f);
  th::print_against_file_work(s.name, c, file, s.fits ? 1.5 : 1.3);
  if (s.fits)
    th::print_against_attributes(s.name, c, attr, "one attribute query of its file and one of VORNEX.ini a call");
  else
    std::printf("%s: (one attribute query of its file and one of VORNEX.ini: %.1fus, ratio %.2f)\n",
                s.name.c_str(), attr, c / attr);
  std::printf("%s: private memory after the sweeps %.1f MB\n", s.name.c_str(), private_mb());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const bool full = th::full_run(argc, argv);
  const int small = full ? 5000 : 1000, runs = full ? 9 : 5, big_runs = full ? 9 : 3;
  const int big = 5000;
  cdb::host() = th::exe_folder();
  const std::string& host = cdb::host();
  const std::string ini = host + "VORNEX.ini";
  cdb::write_settings();
  DeleteFileA((host + "VORNEX.log").c_str());
  CreateDirectoryA((host + "userdata").c_str(), nullptr);
  CreateDirectoryA((host + "userdata\\SelfData").c_str(), nullptr);

  // The files: set 15 of 1,000 records, 14 of 3,999, 13 of 4,000; file 5.
  struct Set {
    const char* folder;
    int set, records, securities;
  };
  const Set sets[] = {{"DATA15", 15, 1000, small}, {"DATA14", 14, 3999, big}, {"DATA13", 13, 4000, big}};
  for (const Set& st : sets) {
    CreateDirectoryA((host + "userdata\\SelfData\\" + st.folder).c_str(), nullptr);
    for (int i = 0; i < st.securities; ++i)
      cdb::write_bytes(cdb::data_file(st.folder, i, st.securities), th::sweep_data_file(st.records, kFirstDay, i));
  }
  cdb::write_bytes(host + "floats.dat", th::sweep_numbered_file());
  th::let_files_settle();

  th::Plugin dll(th::vornex_path());
  if (!dll.loaded()) {
    std::printf("VORNEX.dll not loaded\n");
    return 1;
  }
  std::printf("private memory before the sweeps %.1f MB\n", private_mb());
  const std::vector<float> days(th::kSweepDays, 10.0f);
  for (const Set& st : sets) {
    const int n = st.securities;
    Sweep s{"readdata sweep, " + std::to_string(st.records) + "-record files, " + std::to_string(n) + " securities" +
                (st.records == 4000 ? " (file work with the log entry)" : ""),
            "_readdata@4", th::Call(th::daily_bars(kFirstDay, days)), {}, {}, std::to_string(st.set), 32000,
            st.records < 2000, st.records == 4000};
    s.call.series(std::vector<float>(days.size(), 0)).arg2(static_cast<float>(st.set));
    for (int i = 0; i < n; ++i) {
      s.codes.push_back(cdb::code_of(i, n));
      s.paths.push_back(cdb::data_file(st.folder, i, n));
    }
    run(dll, s, ini, st.records == 1000 ? runs : big_runs);
  }
  Sweep rf{"readfile sweep, one numbered file of 4000 floats, " + std::to_string(small) + " securities",
           "_readfile@4", th::Call(th::daily_bars(kFirstDay, days)), {}, {}, "", 16000, true, false};
  rf.call.number(5);
  for (int i = 0; i < small; ++i) {
    rf.codes.push_back(cdb::code_of(i, small));
    rf.paths.push_back(host + "floats.dat");
  }
  run(dll, rf, ini, runs);
  return 0;
}
