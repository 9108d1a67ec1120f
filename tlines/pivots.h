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
