// Whole-market sweeps of the custom data store: 5,000 calls (1,000 without
// --full), each for another security, through VORNEX.dll's export table.
// Each scenario prints the median time per call over repeated sweeps, the
// floor (what the call cannot avoid, done with plain Win32 calls: the
// settings keys it reads through the profile-string reader, and opening,
// reading and closing the same data file), and their ratio; then a second
// line against the file work alone (the floor without the settings reads).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/call.h"
#include "host/testing/bench.h"
#include "host/plugin.h"

namespace {

int g_securities = 5000;
int g_runs = 9;
constexpr double kTarget = 1.5;
const int64_t kFirstDay = th::utc(2023, 1, 3);

std::string g_host;  // the host folder, with its backslash

std::string code_of(int i) {
  char b[8];
  // Half Shanghai, half Shenzhen codes.
  std::snprintf(b, sizeof b, "%06d", i < g_securities / 2 ? 600000 + i : 1 + i);
  return b;
}

std::string data_file(const char* set_folder, int i) {
  std::string c = code_of(i);
  return g_host + "userdata\\SelfData\\" + set_folder + "\\" + (i < g_securities / 2 ? "SH" : "SZ") + c + ".dat";
}

void write_bytes(const std::string& path, const std::string& bytes) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD n = 0;
  WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
  CloseHandle(h);
}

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

// The settings keys a numbered data set costs: the root and the set's name.
void read_keys(const char* ini, const char* set_key) {
  char buf[MAX_PATH];
  GetPrivateProfileStringA("路径", "PATH", g_host.c_str(), buf, sizeof buf, ini);
  GetPrivateProfileStringA("自定义数据名", set_key, "DATA", buf, sizeof buf, ini);
}

// Opens, reads `want` bytes at `offset` from the end (or from the start when
// offset is 0) and closes.
void open_read_close(const std::string& path, DWORD want, LONG from_end, char* buf) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  if (from_end) SetFilePointer(h, -from_end, nullptr, FILE_END);
  DWORD n = 0;
  ReadFile(h, buf, want, &n, nullptr);
  CloseHandle(h);
}

// One entry of the reading limit's log line, appended with plain calls.
void append_log_entry() { th::append_log_entry("\n26-01-01 00:00:00 -> readdata1 ...\n"); }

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
  g_host = th::exe_folder();
  th::Plugin dll(th::vornex_path());
  if (!dll.loaded()) {
    std::printf("VORNEX.dll not loaded\n");
    return 1;
  }
  const std::string ini = g_host + "VORNEX.ini";
  // A settings file as a user keeps it: a few sections, none of them for
  // the sets measured, so every key takes its default.
  write_bytes(ini,
              "[路径]\r\n;PATH=D:\\dzh\\\r\n[板块名]\r\n3=突破\r\n[自定义数据名]\r\n99=收盘价\r\n"
              "[文件名]\r\n5=floats.dat\r\n");
  CreateDirectoryA((g_host + "userdata").c_str(), nullptr);
  CreateDirectoryA((g_host + "userdata\\SelfData").c_str(), nullptr);
  CreateDirectoryA((g_host + "userdata\\SelfData\\DATA12").c_str(), nullptr);
  CreateDirectoryA((g_host + "userdata\\SelfData\\DATA13").c_str(), nullptr);
  DeleteFileA((g_host + "VORNEX.log").c_str());

  std::vector<std::string> codes;
  for (int i = 0; i < n; ++i) codes.push_back(code_of(i));
  std::vector<std::string> paths12, paths13;
  for (int i = 0; i < n; ++i) {
    paths12.push_back(data_file("DATA12", i));
    paths13.push_back(data_file("DATA13", i));
  }
  const std::string year = records(250, kFirstDay);
  const std::string long_file = records(4000, kFirstDay - 3750LL * 86400);
  for (int i = 0; i < n; ++i) write_bytes(paths13[i], long_file);
  char buf[32000];

  // savedata, set 12, 250-day files: a sweep stores the next day for every
  // security (an append), a second sweep on the same day replaces it.
  std::vector<float> closes(250, 10.0f);
  for (const char* mode : {"append", "same-day"}) {
    th::SweepTimer t(3, n);
    for (int run = 0; run < g_runs; ++run) {
      for (int i = 0; i < n; ++i) write_bytes(paths12[i], year);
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
        read_keys(ini.c_str(), "12");
        open_read_close(paths12[i], 8, 8, buf);
      };
      auto file = [&](int i) { open_read_close(paths12[i], 8, 8, buf); };
      t.round({call, floor, file});
    }
    report(std::string("savedata set 12, 250-day files, ") + mode + ", " + std::to_string(n) + " securities", t);
  }

  // readdata of 4,000-record files onto 250 daily bars. Reading 4000
  // records means the reading limit was reached, and every such call writes
  // its log line; the same sweep over 3,999-record files (no log line) and
  // the cost of one log entry done with plain calls show where the time goes.
  // The log entry is file work the call cannot leave out, so the file work
  // of the 4,000-record sweep holds it too.
  const std::string short_file = records(3999, kFirstDay - 3749LL * 86400);
  CreateDirectoryA((g_host + "userdata\\SelfData\\DATA14").c_str(), nullptr);
  std::vector<std::string> paths14;
  for (int i = 0; i < n; ++i) {
    paths14.push_back(data_file("DATA14", i));
    write_bytes(paths14[i], short_file);
  }
  for (int set : {13, 14}) {
    th::SweepTimer t(3, n);
    std::vector<double> log_us;
    th::Call c(th::daily_bars(kFirstDay, closes));
    c.series(std::vector<float>(250, 0.0f)).arg2(static_cast<float>(set));
    const std::vector<std::string>& paths = set == 13 ? paths13 : paths14;
    const char* key = set == 13 ? "13" : "14";
    for (int run = 0; run < g_runs; ++run) {
      DeleteFileA((g_host + "VORNEX.log").c_str());
      auto call = [&](int i) {
        c.code(codes[i]);
        dll.call("_readdata@4", c.record());
      };
      auto floor = [&](int i) {
        read_keys(ini.c_str(), key);
        open_read_close(paths[i], sizeof buf, 0, buf);
      };
      auto file = [&](int i) {
        open_read_close(paths[i], sizeof buf, 0, buf);
        if (set == 13) append_log_entry();
      };
      t.round({call, floor, file});
      double t2 = th::now_us();
      for (int i = 0; i < n; ++i) append_log_entry();
      double t3 = th::now_us();
      log_us.push_back((t3 - t2) / n);
    }
    std::printf("(one log entry with plain calls: %.1fus)\n", th::median(log_us));
    report("readdata set " + std::to_string(set) + ", " + (set == 13 ? "4000" : "3999") +
               "-record files, daily bars, " + std::to_string(n) + " securities" +
               (set == 13 ? " (file work with the log entry)" : ""),
           t);
  }
  return 0;
}
