// Time per call of each trend-line export through VORNEX.dll at 1,000,
// 10,000 and 100,000 bars, with W of 5 and 20 and a look-back of 240 bars
// or the whole series, on a fixed random walk. One line per configuration,
// ending in the growth from 10,000 to 100,000 bars: "ratio=R target=12".
// A plain linear pass over the same arrays is printed first for scale.
//
// The calls cycle over 16 different walks, as a sweep over the market hands
// every call another security. Repeating one series lets the processor's
// branch predictor learn the whole run of comparisons at 1,000 and 10,000
// bars (not at 100,000), which makes the small sizes look about twice as
// fast as they are and the growth to 100,000 bars look far steeper.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "frame/callinfo.h"
#include "host/testing/bench.h"
#include "host/plugin.h"

namespace {

constexpr int kWalks = 16;

// A random walk in cents around 100, kept above 5 (deterministic).
std::vector<float> random_walk(int n, uint32_t s) {
  std::vector<float> v(n);
  double x = 100;
  for (int i = 0; i < n; ++i) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    x += (s / 4294967296.0 - 0.5) * 0.4;
    if (x < 5) x = 10 - x;
    v[i] = static_cast<float>(std::round(x * 100) / 100);
  }
  return v;
}

// Median seconds per call of f(walk number), over enough calls to fill
// about 0.2 s.
template <typename F>
double median_time(F f) {
  std::vector<double> t;
  double spent = 0;
  while ((t.size() < 2 * kWalks || spent < 0.2) && t.size() < 20 * kWalks) {
    const int k = static_cast<int>(t.size() % kWalks);
    double a = th::now_us() * 1e-6;
    f(k);
    double d = th::now_us() * 1e-6 - a;
    t.push_back(d);
    spent += d;
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

std::string ms(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4f ms", s * 1e3);
  return buf;
}

}  // namespace

int main() {
  th::Plugin dll(th::vornex_path());
  if (!dll.loaded()) {
    std::printf("VORNEX.dll not found beside the benchmark\n");
    return 1;
  }
  const int sizes[] = {1000, 10000, 100000};
  std::vector<std::vector<float>> walks;
  for (int k = 0; k < kWalks; ++k) walks.push_back(random_walk(100000, 2463534242u + 7919u * k));

  {
    double t[3];
    for (int k = 0; k < 3; ++k) {
      const int n = sizes[k];
      std::vector<float> r(n);
      t[k] = median_time([&](int w) {
        const float* P = walks[w].data();
        const float last = P[n - 1];
        for (int i = 0; i < n; ++i) r[i] = P[i] > last ? 1.0f : 0.0f;
      });
    }
    std::printf("# linear pass over P and result: n=1000 %s, n=10000 %s, n=100000 %s; growth %.1f\n",
                ms(t[0]).c_str(), ms(t[1]).c_str(), ms(t[2]).c_str(), t[2] / t[1]);
  }

  struct Export {
    const char* name;
    const char* symbol;
  } exports[] = {{"Tline", "_Tline@4"},
                 {"TlineAll", "_TlineAll@4"},
                 {"TlineNear", "?TlineNear@@YGHPAUtagCALCINFO@@@Z"},
                 {"TlineLow", "_TlineLow@4"}};
  for (const Export& e : exports) {
    th::ExportFn fn = dll.fn(e.symbol);
    if (!fn) {
      std::printf("%s is missing\n", e.symbol);
      return 1;
    }
    for (float w : {5.0f, 20.0f}) {
      for (bool whole : {false, true}) {
        double t[3];
        for (int k = 0; k < 3; ++k) {
          const int n = sizes[k];
          std::vector<float> result(n);
          float W = w, R = 1.01f, L = whole ? static_cast<float>(n) : 240.0f;
          tagCALCINFO ci{};
          ci.size = sizeof ci;
          ci.count = n;
          ci.param1_start = 0;
          ci.param2 = &W;
          ci.param3 = &R;
          ci.param4 = &L;
          ci.result = result.data();
          ci.data_type = 8;
          t[k] = median_time([&](int w) {
            ci.param1 = walks[w].data();  // the first n bars of walk w
            fn(&ci);
          });
        }
        std::printf("%-9s W=%-2d L=%-3s n=1000 %s, n=10000 %s, n=100000 %s; growth ratio=%.1f target=12\n",
                    e.name, static_cast<int>(w), whole ? "n" : "240", ms(t[0]).c_str(),
                    ms(t[1]).c_str(), ms(t[2]).c_str(), t[2] / t[1]);
        std::fflush(stdout);
      }
    }
  }
  return 0;
}
