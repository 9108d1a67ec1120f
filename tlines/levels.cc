#include "tlines/levels.h"

#include <algorithm>
#include <cfloat>
#include <limits>
#include <new>
#include <vector>

#include "tlines/pivots.h"

namespace vx {

namespace {

int next_mark(const float* r, int i, int n) {
  while (i < n && r[i] == 0) ++i;
  return i;
}

// Every mark's value is a positive finite number: the condition under which
// the ratio test is monotone in the divisor (below).
bool all_positive_finite(const float* P, const std::vector<int>& marks) {
  for (int i : marks)
    if (!(P[i] > 0 && P[i] <= FLT_MAX)) return false;
  return true;
}

// Survivor values in ascending order. For a fixed positive a, the distance
// |a / x - 1| (each step correctly rounded, so monotone) does not grow as a
// positive x comes nearer to a from either side. So when any survivor lies
// within the ratio of a, the nearest one at or below a, or the nearest one
// at or above a, does too: two tests decide for the whole set.
class Survivors {
 public:
  bool near(float a, double c) const {
    auto hi = std::lower_bound(v_.begin(), v_.end(), a);
    if (hi != v_.end() && within_ratio(a, *hi, c)) return true;
    auto lo = std::upper_bound(v_.begin(), v_.end(), a);
    return lo != v_.begin() && within_ratio(a, *(lo - 1), c);
  }
  void add(float x) { v_.insert(std::upper_bound(v_.begin(), v_.end(), x), x); }

 private:
  std::vector<float> v_;
};

std::vector<int> marks_of(const float* r, int from, int n) {
  std::vector<int> m;
  for (int i = next_mark(r, from, n); i < n; i = next_mark(r, i + 1, n)) m.push_back(i);
  return m;
}

}  // namespace

void thin_forward_plain(const float* P, float* r, int from, int n, double c) {
  for (int i = next_mark(r, from, n); i < n; i = next_mark(r, i + 1, n))
    for (int j = next_mark(r, i + 1, n); j < n; j = next_mark(r, j + 1, n))
      if (within_ratio(P[j], P[i], c)) r[j] = 0;
}

void thin_backward_plain(const float* P, float* r, int from, int n, double c) {
  for (int j = n - 1; j >= from + 2; --j) {
    if (r[j] == 0) continue;
    for (int m = next_mark(r, from, j - 1); m <= j - 2; m = next_mark(r, m + 1, j - 1))
      if (within_ratio(P[m], P[j], c)) r[m] = 0;
  }
}

void thin_forward(const float* P, float* r, int from, int n, float R) {
  const double c = static_cast<double>(R) - 1.0;
  // A distance is never below 0 and NaN never compares: nothing is near.
  if (!(c > 0)) return;
  try {
    std::vector<int> marks = marks_of(r, from, n);
    if (!all_positive_finite(P, marks)) {
      // Signs mixed or values infinite: compare every pair of marks.
      for (size_t a = 0; a < marks.size(); ++a) {
        if (r[marks[a]] == 0) continue;
        for (size_t b = a + 1; b < marks.size(); ++b)
          if (r[marks[b]] != 0 && within_ratio(P[marks[b]], P[marks[a]], c)) r[marks[b]] = 0;
      }
      return;
    }
    // A mark survives when no earlier survivor is near it (the survivor is
    // the divisor); survivors are met in bar order.
    Survivors s;
    for (int j : marks) {
      if (s.near(P[j], c))
        r[j] = 0;
      else
        s.add(P[j]);
    }
  } catch (const std::bad_alloc&) {
    thin_forward_plain(P, r, from, n, c);
  }
}

void thin_backward(const float* P, float* r, int from, int n, float R) {
  const double c = static_cast<double>(R) - 1.0;
  if (!(c > 0)) return;
  try {
    std::vector<int> marks = marks_of(r, from, n);
    if (!all_positive_finite(P, marks)) {
      for (size_t a = marks.size(); a-- > 0;) {
        const int j = marks[a];
        if (r[j] == 0) continue;
        for (size_t b = 0; b < a; ++b) {
          const int m = marks[b];
          if (m <= j - 2 && r[m] != 0 && within_ratio(P[m], P[j], c)) r[m] = 0;
        }
      }
      return;
    }
    // Going down, a mark is cleared by a survivor two or more bars later
    // (the survivor is the divisor). A survivor on the very next bar is held
    // back until the walk has passed the bar before it.
    Survivors s;
    int pending[2];
    int npending = 0;
    for (size_t a = marks.size(); a-- > 0;) {
      const int m = marks[a];
      int keep = 0;
      for (int k = 0; k < npending; ++k) {
        if (pending[k] >= m + 2)
          s.add(P[pending[k]]);
        else
          pending[keep++] = pending[k];
      }
      npending = keep;
      if (s.near(P[m], c))
        r[m] = 0;
      else
        pending[npending++] = m;
    }
  } catch (const std::bad_alloc&) {
    thin_backward_plain(P, r, from, n, c);
  }
}

void zigzag_marks(float* r, int from, int n) {
  for (int i = next_mark(r, from, n); i < n;) {
    int j = next_mark(r, i + 1, n);
    while (j < n && (r[i] > 0) == (r[j] > 0)) {
      if (r[i] > r[j]) {
        r[j] = 0;
        j = next_mark(r, j + 1, n);
      } else {
        r[i] = 0;  // the next i is j
        break;
      }
    }
    i = j;
  }
}

void prune_crossed_plain(float* r, int from, int n) {
  // The marks after i are not yet walked, so they are all still present.
  for (int i = next_mark(r, from, n); i < n; i = next_mark(r, i + 1, n)) {
    const float v = r[i];
    int crossings = 0;
    int a = next_mark(r, i + 1, n);
    int b = a < n ? next_mark(r, a + 1, n) : n;
    while (b < n) {
      if (StrictlyBetween(v, r[a], r[b]) && ++crossings == 3) {
        r[i] = 0;
        break;
      }
      a = b;
      b = next_mark(r, b + 1, n);
    }
  }
}

namespace {

// Finds, for a level v and a first pair, the next pair of consecutive
// levels that holds v strictly between them. The pairs (segments) are
// grouped in blocks of kBlock; a tree over the blocks holds the lowest and
// highest level of each subtree, and a subtree whose levels do not reach
// from below v to above it holds no such pair and is passed over whole.
// On a random walk a level is crossed again only after a long excursion
// with probability that falls slowly, so walking the pairs one by one costs
// far more than the bars (about n^1.5); skipping the excursions does not.
class CrossingIndex {
 public:
  static constexpr int kBlock = 8;

  explicit CrossingIndex(const std::vector<float>& lev) : lev_(lev) {
    nseg_ = static_cast<int>(lev.size()) - 1;
    if (nseg_ < 1) return;
    nblk_ = (nseg_ + kBlock - 1) / kBlock;
    leaves_ = 1;
    while (leaves_ < nblk_) leaves_ *= 2;
    lo_.assign(2 * static_cast<size_t>(leaves_), std::numeric_limits<float>::infinity());
    hi_.assign(2 * static_cast<size_t>(leaves_), -std::numeric_limits<float>::infinity());
    // With no NaN among the levels, lo < v < hi can only hold for a subtree
    // that has levels on both sides of v; the padding never passes.
    for (int b = 0; b < nblk_; ++b) {
      const int first = b * kBlock;
      const int last = std::min(first + kBlock, nseg_);  // last level index
      float lo = lev[first], hi = lev[first];
      for (int k = first + 1; k <= last; ++k) {
        lo = std::min(lo, lev[k]);
        hi = std::max(hi, lev[k]);
      }
      lo_[leaves_ + b] = lo;
      hi_[leaves_ + b] = hi;
    }
    for (int x = leaves_ - 1; x >= 1; --x) {
      lo_[x] = std::min(lo_[2 * x], lo_[2 * x + 1]);
      hi_[x] = std::max(hi_[2 * x], hi_[2 * x + 1]);
    }
  }

  // The first segment k >= from (pair lev[k], lev[k+1]) with v strictly
  // between, or -1.
  int next(int from, float v) const {
    if (from >= nseg_) return -1;
    // The rest of the first block one by one.
    int b = from / kBlock;
    const int end = std::min((b + 1) * kBlock, nseg_);
    for (int k = from; k < end; ++k)
      if (StrictlyBetween(v, lev_[k], lev_[k + 1])) return k;
    if (++b >= nblk_) return -1;
    int node = leaves_ + b;
    for (;;) {
      if (passes(node, v)) {
        int k = descend(node, v);
        if (k >= 0) return k;
      }
      while (node & 1) node >>= 1;  // climb while a right child
      if (node == 0) return -1;
      ++node;  // the subtree just to the right
    }
  }

 private:
  bool passes(int node, float v) const { return lo_[node] < v && v < hi_[node]; }

  int descend(int node, float v) const {
    if (node >= leaves_) {
      const int b = node - leaves_;
      if (b >= nblk_) return -1;
      const int end = std::min((b + 1) * kBlock, nseg_);
      for (int k = b * kBlock; k < end; ++k)
        if (StrictlyBetween(v, lev_[k], lev_[k + 1])) return k;
      return -1;  // levels on both sides of v, joined through v itself
    }
    if (passes(2 * node, v)) {
      int k = descend(2 * node, v);
      if (k >= 0) return k;
    }
    return passes(2 * node + 1, v) ? descend(2 * node + 1, v) : -1;
  }

  const std::vector<float>& lev_;
  int nseg_ = 0, nblk_ = 0, leaves_ = 1;
  std::vector<float> lo_, hi_;
};

}  // namespace

void prune_crossed(float* r, int from, int n) {
  try {
    std::vector<int> marks = marks_of(r, from, n);
    std::vector<float> lev(marks.size());
    for (size_t q = 0; q < marks.size(); ++q) lev[q] = r[marks[q]];
    CrossingIndex index(lev);
    // Mark q is tested against the pairs (q+1, q+2), (q+2, q+3), ...; the
    // marks after it are never cleared before it is walked, so the levels
    // can be read from the fixed list.
    const int m = static_cast<int>(marks.size());
    for (int q = 0; q < m; ++q) {
      int crossings = 0;
      for (int k = q + 1; crossings < 3; ++k) {
        k = index.next(k, lev[q]);
        if (k < 0) break;
        ++crossings;
      }
      if (crossings == 3) r[marks[q]] = 0;
    }
  } catch (const std::bad_alloc&) {
    prune_crossed_plain(r, from, n);
  }
}

}  // namespace vx
