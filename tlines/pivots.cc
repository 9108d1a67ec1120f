#include "tlines/pivots.h"

#include <algorithm>
#include <new>

#include "frame/args.h"

namespace vx {

int pivot_window(const float* param2) {
  int w = param2 ? trunc_int(*param2) : 0;
  return w < kMinPivotWindow ? kMinPivotWindow : w;
}

PivotSeries pivot_series(const tagCALCINFO* ci) {
  PivotSeries s;
  s.p = ci->param1;
  s.start = ci->param1_start;
  s.count = ci->count;
  s.window = pivot_window(ci->param2);
  return s;
}

namespace {

// Bar i is a peak of its window when no bar from i - W to i + W - 1 (cut at
// the last bar) is higher; equal bars do not count against it. The nearest
// neighbours are looked at first, as they are the ones that most often
// stand higher. The caller guarantees i - W >= 0.
template <bool kPeak>
bool extreme_of_window(const float* P, long long i, long long w, long long n) {
  const float v = P[i];
  const long long after = std::min(w - 1, n - 1 - i);  // bars after i inside the window
  for (long long d = 1; d <= after; ++d)
    if (kPeak ? (P[i - d] > v || P[i + d] > v) : (P[i - d] < v || P[i + d] < v)) return false;
  for (long long d = after + 1; d <= w; ++d)
    if (kPeak ? P[i - d] > v : P[i - d] < v) return false;
  return true;
}

template <bool kPeak>
int find_pivot(const PivotSeries& s, float t, int pos) {
  const long long w = s.window, S = s.start, n = s.count, p = pos;
  const float* P = s.p;
  if (S < 0 || n <= 0 || !P) return -1;
  // The trough finder refuses one position earlier than the peak finder.
  if (kPeak ? p - w < S : p - w <= S) return -1;
  const long long h = std::min(p + w, n - 1);
  if (h < p - w + 3) return -1;
  // From here p - w >= S >= 0 and p <= n + w - 4, so S < n.
  for (long long i = std::min(p, n - 1); i > S + w; --i) {
    const float v = P[i];
    if (!(kPeak ? v > t : v < t)) continue;
    if (extreme_of_window<kPeak>(P, i, w, n)) return static_cast<int>(i);
  }
  // No windowed pivot: the first extreme of the range, when it passes t.
  const long long end = std::min(p + w - 1, n - 1);
  long long b = S;
  for (long long i = S + 1; i <= end; ++i)
    if (kPeak ? P[i] > P[b] : P[i] < P[b]) b = i;
  return (kPeak ? P[b] > t : P[b] < t) ? static_cast<int>(b) : 0;
}

}  // namespace

int PivotScan::find(int pos) {
  const long long w = s_.window, S = s_.start, n = s_.count, p = pos;
  const float* P = s_.p;
  if (S < 0 || n <= 0 || !P) return -1;
  if (peak_ ? p - w < S : p - w <= S) return -1;
  if (std::min(p + w, n - 1) < p - w + 3) return -1;
  const float t = t_;
  const long long top = std::min(p, n - 1);
  const long long floor = std::max(S + w, none_upto_);
  for (long long i = top; i > floor; --i) {
    const float v = P[i];
    if (!(peak_ ? v > t : v < t)) continue;
    if (peak_ ? extreme_of_window<true>(P, i, w, n) : extreme_of_window<false>(P, i, w, n))
      return static_cast<int>(i);
  }
  if (top > none_upto_) none_upto_ = top;
  const long long end = std::min(p + w - 1, n - 1);
  long long b = S;
  // The table from the second fallback on (a random walk falls back once or
  // twice, at the very start of the series, over a few bars).
  if (++fallbacks_ >= 2 && !first_extreme_ && !table_failed_) {
    first_extreme_ = new (std::nothrow) int[static_cast<size_t>(end - S + 1)];
    if (first_extreme_) {
      table_end_ = end;
      long long best = S;
      for (long long i = S; i <= end; ++i) {
        if (peak_ ? P[i] > P[best] : P[i] < P[best]) best = i;
        first_extreme_[i - S] = static_cast<int>(best);
      }
    } else {
      table_failed_ = true;
    }
  }
  if (first_extreme_ && end <= table_end_) {
    b = first_extreme_[end - S];
  } else {
    for (long long i = S + 1; i <= end; ++i)
      if (peak_ ? P[i] > P[b] : P[i] < P[b]) b = i;
  }
  return (peak_ ? P[b] > t : P[b] < t) ? static_cast<int>(b) : 0;
}

int find_peak(const PivotSeries& s, float t, int p) { return find_pivot<true>(s, t, p); }
int find_trough(const PivotSeries& s, float t, int p) { return find_pivot<false>(s, t, p); }

int FindPeak(const tagCALCINFO* ci, float t, int p) { return find_peak(pivot_series(ci), t, p); }
int FindTrough(const tagCALCINFO* ci, float t, int p) {
  return find_trough(pivot_series(ci), t, p);
}

}  // namespace vx
