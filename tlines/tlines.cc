#include "tlines/tlines.h"

#include <algorithm>
#include <new>

#include "frame/args.h"
#include "frame/log.h"
#include "tlines/levels.h"
#include "tlines/pivots.h"

namespace vx {

namespace {

constexpr float kDefaultRatio = 1.01f;
constexpr int kDefaultLookBack = 240;
// Every windowed trough below this value qualifies; every peak above 0.
constexpr float kTroughThreshold = 20000.0f;

// What every trend-line export reads from the call record.
struct Args {
  const float* P;
  float* r;
  int S, n, W;
  float R;
  int L;
};

// The shared refusals: a missing series or span, or a negative first index.
// The period code is tested by the callers that refuse ticks.
bool read_args(const tagCALCINFO* ci, int min_window, Args* a) {
  if (!ci->param1 || !ci->param2 || ci->param1_start < 0) return false;
  int w = trunc_int(*ci->param2);
  if (w < min_window) w = min_window;
  if (static_cast<long long>(ci->count) < 2LL * w) return false;
  a->P = ci->param1;
  a->r = ci->result;
  a->S = ci->param1_start;
  a->n = ci->count;
  a->W = w;
  a->R = ci->param3 ? *ci->param3 : kDefaultRatio;
  a->L = ci->param4 ? trunc_int(*ci->param4) : kDefaultLookBack;
  return true;
}

void clear_from_start(const Args& a) {
  for (int i = a.S; i < a.n; ++i) a.r[i] = 0;
}

// A pivot counts only inside the look-back: n - idx < L, the latest bar
// having n - idx = 1. A result of 0 or less ends a search.
bool in_look_back(const Args& a, int idx) { return idx > 0 && a.n - idx < a.L; }

PivotSeries series_of(const Args& a) {
  PivotSeries s;
  s.p = a.P;
  s.start = a.S;
  s.count = a.n;
  s.window = std::max(a.W, kMinPivotWindow);
  return s;
}

// Every windowed trough, then every windowed peak, inside the look-back,
// each search resuming W bars before the pivot last accepted. `mark` writes
// the pivot (a peak on a trough's bar replaces it).
template <typename Mark>
void mark_pivots(const Args& a, Mark mark) {
  const PivotSeries s = series_of(a);
  PivotScan troughs(s, false, kTroughThreshold), peaks(s, true, 0.0f);
  for (int p = a.n - a.W - 1;;) {
    const int idx = troughs.find(p);
    if (!in_look_back(a, idx)) break;
    mark(idx, false);
    p = idx - a.W;
  }
  for (int p = a.n - a.W - 1;;) {
    const int idx = peaks.find(p);
    if (!in_look_back(a, idx)) break;
    mark(idx, true);
    p = idx - a.W;
  }
}

}  // namespace

int tline(tagCALCINFO* ci) {
  Args a;
  if (ci->data_type == period::kTick || !read_args(ci, 2, &a)) return -1;
  clear_from_start(a);
  // Tline steps back W bars (at least 2) while the finder's own window is
  // at least 5 bars wide.
  const PivotSeries s = series_of(a);
  const float last = a.P[a.n - 1];
  int k = 0;
  float t = 0.0f;
  int p = a.n - a.W - 1;
  int m = -1;
  for (;;) {
    const int idx = find_peak(s, t, p);
    if (in_look_back(a, idx)) {
      if (static_cast<double>(t) * a.R < a.P[idx]) {
        ++k;  // a new level
      } else if (m >= 0) {
        // Within the ratio of the mark before it: the older peak takes the
        // mark over. (Before any mark there is nothing to clear; that only
        // happens with a ratio of NaN or infinity.)
        a.r[m] = 0;
      }
      a.r[idx] = static_cast<float>(k);
      t = a.P[idx];
      p = idx - a.W;
      m = idx;
    }
    if (idx <= 0) break;
    if (static_cast<double>(last) * 10.0 <= t) break;
    if (a.n - idx >= a.L) break;
  }
  if (k == 0) a.r[0] = 1.0f;
  return a.S;
}

int tline_low(tagCALCINFO* ci) {
  Args a;
  if (!read_args(ci, kMinPivotWindow, &a)) return -1;  // ticks are accepted
  clear_from_start(a);
  const PivotSeries s = series_of(a);
  const float last = a.P[a.n - 1];
  float t = last;
  int p = a.n - a.W - 1;
  int k = 0;
  for (;;) {
    const float below = static_cast<float>(static_cast<double>(t) / a.R);
    const int idx = find_trough(s, below, p);
    if (in_look_back(a, idx)) {
      ++k;
      a.r[idx] = static_cast<float>(k);
      t = a.P[idx];
      p = idx - a.W;
    }
    if (idx <= 0) break;
    if (t >= last) break;
    if (a.n - idx >= a.L) break;
  }
  return k == 0 ? -1 : a.S;
}

// A pivot may land on any bar from S to n - 2 (the fallback of a finder
// takes the extreme of the whole range, up to the bar before the last), so
// every walk below covers the bars from S to n - 1.
//
// A pivot on bar S itself (possible when S > 0 and a fallback picks bar S)
// is ranked by TlineAll and numbered by TlineNear like every other pivot:
// the final walks run down to bar S inclusive, so no level value or stale
// number is ever left among the ranks.

int tline_near(tagCALCINFO* ci) {
  Args a;
  if (ci->data_type == period::kTick || !read_args(ci, kMinPivotWindow, &a)) return -1;
  clear_from_start(a);
  int k = 0;
  mark_pivots(a, [&](int idx, bool) { a.r[idx] = static_cast<float>(++k); });
  thin_forward(a.P, a.r, a.S, a.n, a.R);
  thin_backward(a.P, a.r, a.S, a.n, a.R);
  int number = 0;
  for (int j = a.n - 1; j >= a.S; --j)
    if (a.r[j] != 0) a.r[j] = static_cast<float>(++number);
  return a.S;
}

float* new_level_list(size_t count) { return new (std::nothrow) float[count](); }

int tline_all(tagCALCINFO* ci, LevelListAlloc alloc) {
  Args a;
  if (ci->data_type == period::kTick || !read_args(ci, kMinPivotWindow, &a)) return -1;
  float* r = a.r;
  const int S = a.S, n = a.n;
  clear_from_start(a);
  // Troughs as -P, peaks as +P.
  mark_pivots(a, [&](int idx, bool peak) { r[idx] = peak ? a.P[idx] : -a.P[idx]; });

  zigzag_marks(r, S, n);
  // Levels.
  for (int i = S; i < n; ++i)
    if (r[i] != 0) r[i] = AbsValue(r[i]);

  prune_crossed(r, S, n);
  thin_forward(a.P, r, S, n, a.R);

  size_t k = 0;
  for (int i = S; i < n; ++i)
    if (r[i] != 0) ++k;
  float* list = alloc(k + 100);
  if (!list) {
    log_text(" TlineAll 申请内存失败");
    return -1;
  }
  // The levels in ascending order (no level is NaN: the finders never
  // return a pivot whose value fails the threshold test).
  size_t filled = 0;
  for (int i = S; i < n; ++i)
    if (r[i] != 0) list[filled++] = r[i];
  std::sort(list, list + filled);
  // The levels at or below the second-to-last bar's value rank negative.
  const float ref = a.P[n - 2];
  const long long l = std::partition_point(list, list + filled, [&](float x) { return x <= ref; }) - list;
  for (int m = n - 1; m >= S; --m) {
    if (r[m] == 0) continue;
    const long long h = std::lower_bound(list, list + filled, r[m]) - list;
    r[m] = static_cast<float>(h - l >= 0 ? h - l + 1 : h - l);
  }
  delete[] list;
  return a.S;
}

}  // namespace vx
