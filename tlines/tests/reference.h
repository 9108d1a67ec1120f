// The trend-line rules written out step by step, as plainly as they read:
// every walk goes bar by bar over the result array and compares every pair
// it names. Slow on long series; the tests compare the library against it
// on many series, bit for bit. It makes the same choices as the library
// where the rules leave one (walks cover bars S to n - 1; a pivot on bar S
// is ranked or numbered like the others).
#pragma once

#include "frame/callinfo.h"

namespace ref {

int find_peak(const float* P, int S, int n, int W, float t, int p);
int find_trough(const float* P, int S, int n, int W, float t, int p);

int tline(tagCALCINFO* ci);
int tline_all(tagCALCINFO* ci);
int tline_near(tagCALCINFO* ci);
int tline_low(tagCALCINFO* ci);

}  // namespace ref
