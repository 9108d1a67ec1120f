// The pruning steps that work on the marks a trend-line export keeps in its
// result array (a mark is a nonzero slot, from bar `from` to bar n - 1).
// Each step has the plain form of its rule (a walk over the marks) and, for
// long series, an equivalent form that gives the same marks bit for bit but
// does not compare every pair; the plain form is kept for when the working
// memory of the fast one cannot be had, and for series where the fast one's
// reasoning does not hold.
#pragma once

namespace vx {

// True when a pivot of value a lies within the level ratio of one of value
// x: |a / x - 1| < R - 1, the quotient and the difference in double
// precision, the distance held in single precision, c = R - 1 in double.
inline bool within_ratio(float a, float x, double c) {
  const float q = static_cast<float>(static_cast<double>(a) / static_cast<double>(x) - 1.0);
  const float d = q > 0 ? q : -q;
  return static_cast<double>(d) < c;
}

// Walks the marks upwards; every mark still present clears each later mark
// j whose value P[j] lies within the ratio of its own (P[j] / P[i]).
void thin_forward(const float* P, float* r, int from, int n, float R);

// Walks the marks downwards; every mark j still present clears each mark m
// up to bar j - 2 (the bar just before j is spared) whose value lies within
// the ratio of its own (P[m] / P[j]).
void thin_backward(const float* P, float* r, int from, int n, float R);

// Zigzag over marks that are +P at a peak and -P at a trough: walking
// upwards, of a run of marks of one sign the greatest survives (the higher
// peak, the lower trough), and of equal ones the latest, so the signs then
// alternate.
void zigzag_marks(float* r, int from, int n);

// Walks the marks upwards and clears every mark whose level (its value in
// r) lies strictly between the two levels of three pairs of consecutive
// marks after it: the first pair is the next two marks after it.
void prune_crossed(float* r, int from, int n);

// The plain walks, used by the above when their fast form cannot run.
void thin_forward_plain(const float* P, float* r, int from, int n, double c);
void thin_backward_plain(const float* P, float* r, int from, int n, double c);
void prune_crossed_plain(float* r, int from, int n);

}  // namespace vx
