// The pivot finders and the two small helpers every trend-line export
// shares. The finders search a series backwards from a position for the
// latest bar that stands above (or below) a threshold and is the extreme of
// its window, and fall back to the extreme of the whole range before it.
#pragma once

#include "frame/callinfo.h"

namespace vx {

// The finders' window never spans fewer than 5 bars on either side.
constexpr int kMinPivotWindow = 5;

// The series and window as the finders read them from the call record.
struct PivotSeries {
  const float* p = nullptr;  // P, count values
  int start = 0;             // S, the first valid index
  int count = 0;             // n
  int window = kMinPivotWindow;  // W, truncated, at least 5
};

// W from the argument it points to: truncated toward zero, at least 5.
int pivot_window(const float* param2);
PivotSeries pivot_series(const tagCALCINFO* ci);

// Index of the peak found (1 or more), 0 when there is none, -1 when p
// leaves no room for a window. A peak found on bar 0 reads as none.
int find_peak(const PivotSeries& s, float t, int p);
// As find_peak, for a trough; refuses already when p - W == S.
int find_trough(const PivotSeries& s, float t, int p);

// A run of searches of one kind with one threshold, as TlineAll and
// TlineNear make them: the same answers as find_peak / find_trough for any
// position, but work already done is not done again. Whether a bar is a
// pivot of its window does not depend on the position searched from, so
// once a scan has found none at or below some bar, later scans stop there;
// and the fallback's first extreme of S..e is read from a table built once.
// On a series that rises or falls throughout, every search falls back and
// these make the run linear instead of quadratic in the bars.
class PivotScan {
 public:
  PivotScan(const PivotSeries& s, bool peak, float t) : s_(s), peak_(peak), t_(t) {}
  ~PivotScan() { delete[] first_extreme_; }
  PivotScan(const PivotScan&) = delete;
  PivotScan& operator=(const PivotScan&) = delete;

  int find(int p);

 private:
  PivotSeries s_;
  bool peak_;
  float t_;
  long long none_upto_ = -1;  // no qualifying windowed pivot at or below this bar
  int fallbacks_ = 0;
  int* first_extreme_ = nullptr;  // [i - S]: first extreme of S..i, i up to table_end_
  long long table_end_ = -1;
  bool table_failed_ = false;
};

// The finders as the other exports call them: W is read from param2.
int FindPeak(const tagCALCINFO* ci, float t, int p);
int FindTrough(const tagCALCINFO* ci, float t, int p);

// x when x > 0, else -x (so 0 gives -0 and NaN stays NaN).
inline float AbsValue(float x) { return x > 0 ? x : -x; }

// True when a < v < b or b < v < a; false when v touches a bound or a == b.
inline bool StrictlyBetween(float v, float a, float b) {
  return (a < v && v < b) || (b < v && v < a);
}

}  // namespace vx
