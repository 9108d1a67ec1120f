/*
 * Works out trend-line marks with direct nested loops, in place in the caller's result array. Each
 * tline function first passes the record through `args`, which refuses before a slot is written,
 * then zeroes bars S to n - 1 and searches backwards from bar n - W - 1, resuming W bars below
 * each pivot taken. tline and tline_low number levels during the search; tline_near and tline_all
 * gather troughs, then peaks, prune them, and only then turn the surviving marks into numbers or
 * ranks.
 */
#include "tlines/tests/reference.h"

#include <algorithm>
#include <vector>

#include "frame/args.h"

namespace ref {

namespace {

float absval(float x) { return x > 0 ? x : -x; }
bool between(float v, float a, float b) { return (a < v && v < b) || (b < v && v < a); }

float near_distance(float a, float b) {
  return absval(static_cast<float>(static_cast<double>(a) / static_cast<double>(b) - 1.0));
}

template <bool kPeak>
int find(const float* P, int S, int n, int W, float t, int p) {
  // tline may pass a W as low as 2; that stays its step between searches, while the window tested
  // here is never under 5.
  if (W < 5) W = 5;
  if (kPeak ? (long long)p - W < S : (long long)p - W <= S) return -1;
  long long h = std::min<long long>((long long)p + W, n - 1);
  if (h < (long long)p - W + 3) return -1;
  // Stopping above S + W keeps i - W inside the valid bars; p itself may lie past the last bar.
  for (long long i = std::min<long long>(p, n - 1); i > (long long)S + W; --i) {
    if (!(kPeak ? P[i] > t : P[i] < t)) continue;
    bool ok = true;
    for (long long j = i - W; j <= i + W - 1 && j <= n - 1; ++j)
      if (kPeak ? P[j] > P[i] : P[j] < P[i]) ok = false;
    if (ok) return static_cast<int>(i);
  }
  // Strict comparison keeps the first of equal extremes. The range runs to p + W - 1, so the bar
  // returned can be later than p.
  long long b = S;
  for (long long i = S; i <= (long long)p + W - 1 && i <= n - 1; ++i)
    if (kPeak ? P[i] > P[b] : P[i] < P[b]) b = i;
  return (kPeak ? P[b] > t : P[b] < t) ? static_cast<int>(b) : 0;
}

struct A {
  float* P;
  float* r;
  int S, n, W, L;
  float R;
};

bool args(tagCALCINFO* ci, int minw, A* a) {
  if (!ci->param1 || !ci->param2 || ci->param1_start < 0) return false;
  int w = vx::trunc_int(*ci->param2);
  if (w < minw) w = minw;
  // At n = 2W the record is accepted, but the first search starts at W - 1, where the finder has
  // no room, so no pivot is found.
  if ((long long)ci->count < 2LL * w) return false;
  *a = {ci->param1, ci->result, ci->param1_start, ci->count, w,
        ci->param4 ? vx::trunc_int(*ci->param4) : 240, ci->param3 ? *ci->param3 : 1.01f};
  return true;
}

}  // namespace

int find_peak(const float* P, int S, int n, int W, float t, int p) {
  return find<true>(P, S, n, W, t, p);
}
int find_trough(const float* P, int S, int n, int W, float t, int p) {
  return find<false>(P, S, n, W, t, p);
}

int tline(tagCALCINFO* ci) {
  A a;
  if (ci->data_type == 2 || !args(ci, 2, &a)) return -1;
  for (int i = a.S; i < a.n; ++i) a.r[i] = 0;
  float last = a.P[a.n - 1], t = 0;
  int k = 0, p = a.n - a.W - 1, m = -1;
  for (;;) {
    int idx = find_peak(a.P, a.S, a.n, a.W, t, p);
    if (idx > 0 && a.n - idx < a.L) {
      // A peak above t * R opens a new level; a smaller rise moves the current number to the
      // higher bar. With R = 1.01, 10 then 10.05 stay level 1, and 11 becomes level 2.
      if ((double)t * (double)a.R < (double)a.P[idx])
        ++k;
      else if (m >= 0)
        a.r[m] = 0;
      a.r[idx] = (float)k;
      t = a.P[idx];
      p = idx - a.W;
      m = idx;
    }
    if (idx <= 0 || (double)last * 10.0 <= (double)t || a.n - idx >= a.L) break;
  }
  if (k == 0) a.r[0] = 1.0f;
  return a.S;
}

int tline_low(tagCALCINFO* ci) {
  A a;
  if (!args(ci, 5, &a)) return -1;
  for (int i = a.S; i < a.n; ++i) a.r[i] = 0;
  float last = a.P[a.n - 1], t = last;
  int p = a.n - a.W - 1, k = 0;
  for (;;) {
    int idx = find_trough(a.P, a.S, a.n, a.W, (float)((double)t / (double)a.R), p);
    if (idx > 0 && a.n - idx < a.L) {
      ++k;
      a.r[idx] = (float)k;
      t = a.P[idx];
      p = idx - a.W;
    }
    // With R below 1 the threshold lies above the latest value, so a trough at or above it can be
    // taken; it is marked, then ends the search.
    if (idx <= 0 || t >= last || a.n - idx >= a.L) break;
  }
  return k == 0 ? -1 : a.S;
}

int tline_near(tagCALCINFO* ci) {
  A a;
  if (ci->data_type == 2 || !args(ci, 5, &a)) return -1;
  float* r = a.r;
  for (int i = a.S; i < a.n; ++i) r[i] = 0;
  int k = 0;
  for (int p = a.n - a.W - 1;;) {
    int idx = find_trough(a.P, a.S, a.n, a.W, 20000.0f, p);
    if (!(idx > 0 && a.n - idx < a.L)) break;
    r[idx] = (float)++k;
    // The next pivot is at most p + W - 1, one bar before this one, so the loop must end.
    p = idx - a.W;
  }
  for (int p = a.n - a.W - 1;;) {
    int idx = find_peak(a.P, a.S, a.n, a.W, 0.0f, p);
    if (!(idx > 0 && a.n - idx < a.L)) break;
    r[idx] = (float)++k;
    p = idx - a.W;
  }
  const double c = (double)a.R - 1.0;
  for (int i = a.S; i < a.n; ++i) {
    if (r[i] == 0) continue;
    for (int j = i + 1; j < a.n; ++j)
      if (r[j] != 0 && (double)near_distance(a.P[j], a.P[i]) < c) r[j] = 0;
  }
  // Dividing by the later value catches pairs the upward walk kept: for 100 then 101 at R = 1.01f,
  // 0.01 was too far, but -0.0099 is near.
  for (int j = a.n - 1; j >= a.S + 2; --j) {
    if (r[j] == 0) continue;
    for (int m = a.S; m <= j - 2; ++m)
      if (r[m] != 0 && (double)near_distance(a.P[m], a.P[j]) < c) r[m] = 0;
  }
  int number = 0;
  for (int j = a.n - 1; j >= a.S; --j)
    if (r[j] != 0) r[j] = (float)++number;
  return a.S;
}

int tline_all(tagCALCINFO* ci) {
  A a;
  if (ci->data_type == 2 || !args(ci, 5, &a)) return -1;
  float* r = a.r;
  const int S = a.S, n = a.n;
  for (int i = S; i < n; ++i) r[i] = 0;
  for (int p = n - a.W - 1;;) {
    int idx = find_trough(a.P, S, n, a.W, 20000.0f, p);
    if (!(idx > 0 && n - idx < a.L)) break;
    r[idx] = -a.P[idx];
    p = idx - a.W;
  }
  // Peaks come second, so a bar that is both trough and peak keeps +P.
  for (int p = n - a.W - 1;;) {
    int idx = find_peak(a.P, S, n, a.W, 0.0f, p);
    if (!(idx > 0 && n - idx < a.L)) break;
    r[idx] = a.P[idx];
    p = idx - a.W;
  }
  // Zigzag.
  for (int i = S; i < n; ++i) {
    if (r[i] == 0) continue;
    for (int j = i + 1; j < n; ++j) {
      if (r[j] == 0) continue;
      bool same = (r[i] > 0 && r[j] > 0) || (r[i] < 0 && r[j] < 0);
      if (!same) break;
      // One comparison serves both signs: troughs 3 and 2 are held as -3 and -2, and the greater,
      // -2, is the lower trough.
      if (r[i] > r[j]) {
        r[j] = 0;
      } else {
        r[i] = 0;
        break;
      }
    }
  }
  for (int i = S; i < n; ++i)
    if (r[i] != 0) r[i] = absval(r[i]);
  // Crossings.
  for (int i = S; i < n; ++i) {
    if (r[i] == 0) continue;
    std::vector<int> after;
    for (int j = i + 1; j < n; ++j)
      if (r[j] != 0) after.push_back(j);
    int count = 0;
    // Pairs overlap, so 5 followed by 4, 6, 4, 6 is crossed three times.
    for (size_t q = 0; q + 1 < after.size(); ++q) {
      if (between(r[i], r[after[q]], r[after[q + 1]])) ++count;
      if (count == 3) {
        r[i] = 0;
        break;
      }
    }
  }
  // Near levels.
  const double c = (double)a.R - 1.0;
  for (int i = S; i < n; ++i) {
    if (r[i] == 0) continue;
    for (int j = i + 1; j < n; ++j)
      if (r[j] != 0 && (double)near_distance(a.P[j], a.P[i]) < c) r[j] = 0;
  }
  int k = 0;
  for (int i = S; i < n; ++i)
    if (r[i] != 0) ++k;
  std::vector<float> list(k + 100, 0.0f);
  int filled = 0;
  for (int i = S; i < n; ++i) {
    if (r[i] == 0) continue;
    int pos = 0;
    while (pos < filled && list[pos] <= r[i]) ++pos;
    for (int q = filled; q > pos; --q) list[q] = list[q - 1];
    list[pos] = r[i];
    ++filled;
  }
  const float ref = a.P[n - 2];
  int l = 0;
  for (int q = 0; q < filled; ++q)
    if (list[q] <= ref) ++l;
  for (int m = n - 1; m >= S; --m) {
    if (r[m] == 0) continue;
    int h = 0;
    while (h < filled && list[h] != r[m]) ++h;
    // h is the first slot holding the level, so equal levels share a rank, and rank 0 is skipped.
    // With 80, 90, 100, 130 and reference 114, l is 3: 80 gets -3, 100 gets -1, 130 gets 1.
    r[m] = (float)(h - l >= 0 ? h - l + 1 : h - l);
  }
  return S;
}

}  // namespace ref
