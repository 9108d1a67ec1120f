/*
 * Measures what sweeps of calls cost and prints the figures as ratios to a floor.
 * SweepTimer::round reads now_us before and after each turn, sums the turns of a sweep and stores
 * one time per call. median_us then takes the median of those stored times, one per round, so it
 * gives 0 until round has run.
 */
#include "host/testing/bench.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace th {

double now_us() {
  static const LARGE_INTEGER freq = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER c;
  QueryPerformanceCounter(&c);
  return static_cast<double>(c.QuadPart) * 1e6 / static_cast<double>(freq.QuadPart);
}

double median(std::vector<double> v) {
  // An empty list has no middle to index. Otherwise four values give index 2, the third smallest.
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

bool full_run(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--full") == 0) return true;
  return false;
}

SweepTimer::SweepTimer(int sweeps, int calls) : calls_(calls), per_call_us_(sweeps) {}

void SweepTimer::round(const std::vector<std::function<void(int)>>& sweeps) {
  constexpr int kTurn = 50;  // calls of one sweep in a turn
  const int n = static_cast<int>(per_call_us_.size());
  std::vector<double> spent(n, 0);
  int turn = 0;
  for (int first = 0; first < calls_; first += kTurn, ++turn) {
    // The last turn may be short: 120 calls make turns of 50, 50 and 20.
    const int last = std::min(calls_, first + kTurn);
    for (int j = 0; j < n; ++j) {
      // With three sweeps, turn 0 runs them as 0, 1, 2 and turn 1 as 1, 2, 0, so no sweep keeps
      // the first place.
      const int k = (turn + j) % n;
      double t0 = now_us();
      for (int i = first; i < last; ++i) sweeps[k](i);
      spent[k] += now_us() - t0;
    }
  }
  for (int k = 0; k < n; ++k) per_call_us_[k].push_back(spent[k] / calls_);
}

double SweepTimer::median_us(int k) const { return median(per_call_us_[k]); }

void let_files_settle() { Sleep(2100); }

void append_log_entry(const char* text) {
  FILE* f = std::fopen("VORNEX.log", "a+t");
  if (!f) return;
  std::fputs(text, f);
  std::fclose(f);
}

bool query_attributes(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA a;
  return GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &a) != 0;
}

void print_against_attributes(const std::string& sweep, double call_us, double floor_us,
                              const std::string& floor_note) {
  std::printf("%s, against %s: call=%.1fus floor=%.1fus ratio=%.2f target=2\n", sweep.c_str(),
              floor_note.c_str(), call_us, floor_us, call_us / floor_us);
  std::fflush(stdout);
}

void print_against_file_work(const std::string& sweep, double call_us, double file_us, double target) {
  std::printf("%s, against its file work alone: call=%.1fus file=%.1fus ratio=%.2f target=%.1f\n",
              sweep.c_str(), call_us, file_us, call_us / file_us, target);
  std::fflush(stdout);
}

}  // namespace th
