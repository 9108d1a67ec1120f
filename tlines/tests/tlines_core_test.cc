// The trend-line rules on hand-worked series, the pruning steps on small
// mark arrays, hostile records, and the library against the plain
// step-by-step form of the rules on many random series, bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "frame/testing/fake_env.h"
#include "frame/testing/files.h"
#include "tlines/levels.h"
#include "tlines/pivots.h"
#include "tlines/tests/reference.h"
#include "tlines/tlines.h"

namespace {

constexpr float kUntouched = -7777.0f;
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// One call record over a series; the result starts as kUntouched.
struct Rec {
  std::vector<float> P, r;
  std::optional<float> w = 5.0f, R, L;
  int S = 0, type = 8;
  bool has_p1 = true;
  tagCALCINFO ci{};
  float wv = 0, Rv = 0, Lv = 0;

  explicit Rec(std::vector<float> p) : P(std::move(p)), r(P.size(), kUntouched) {}
  tagCALCINFO* rec() {
    ci = tagCALCINFO{};
    ci.count = static_cast<int>(P.size());
    ci.param1_start = S;
    ci.param1 = has_p1 ? P.data() : nullptr;
    if (w) wv = *w;
    if (R) Rv = *R;
    if (L) Lv = *L;
    ci.param2 = w ? &wv : nullptr;
    ci.param3 = R ? &Rv : nullptr;
    ci.param4 = L ? &Lv : nullptr;
    ci.result = r.data();
    ci.data_type = type;
    return &ci;
  }
};

// A piecewise-linear series through (bar, value) corners, first corner on
// bar 0 and last on the last bar.
std::vector<float> corners(const std::vector<std::pair<int, float>>& c) {
  std::vector<float> v(c.back().first + 1);
  for (size_t k = 0; k + 1 < c.size(); ++k) {
    auto [b0, v0] = c[k];
    auto [b1, v1] = c[k + 1];
    for (int i = b0; i <= b1; ++i) v[i] = v0 + (v1 - v0) * (i - b0) / (b1 - b0);
  }
  return v;
}

// Expected result: 0 from `from` on except the listed bars; kUntouched before.
std::vector<float> marks(size_t n, int from, const std::vector<std::pair<int, float>>& at) {
  std::vector<float> v(n, 0.0f);
  for (int i = 0; i < from; ++i) v[i] = kUntouched;
  for (auto [i, x] : at) v[i] = x;
  return v;
}

// Pivots every 5 bars: peaks on 5, 15, 25, 35, troughs on 10, 20, 30, 40.
std::vector<float> zigzag46(float p40 = 90, float last = 120, float offset = 0) {
  std::vector<std::pair<int, float>> c = {{0, 110}, {5, 140},  {10, 100}, {15, 120},
                                          {20, 80}, {25, 130}, {30, 100}, {35, 150},
                                          {40, p40}, {45, last}};
  for (auto& x : c) x.second += offset;
  return corners(c);
}

using Fn = std::function<int(tagCALCINFO*)>;
const Fn kTline = [](tagCALCINFO* c) { return vx::tline(c); };
const Fn kTlineAll = [](tagCALCINFO* c) { return vx::tline_all(c); };
const Fn kTlineNear = [](tagCALCINFO* c) { return vx::tline_near(c); };
const Fn kTlineLow = [](tagCALCINFO* c) { return vx::tline_low(c); };

// ---------------------------------------------------------------- primitives

TEST(Primitives, AbsValueAndStrictlyBetween) {
  EXPECT_EQ(vx::AbsValue(3.5f), 3.5f);
  EXPECT_EQ(vx::AbsValue(-3.5f), 3.5f);
  EXPECT_TRUE(std::signbit(vx::AbsValue(0.0f)));  // x > 0 fails: -x
  EXPECT_FALSE(vx::StrictlyBetween(5, 5, 7));
  EXPECT_TRUE(vx::StrictlyBetween(6, 7, 5));
  EXPECT_TRUE(vx::StrictlyBetween(6, 5, 7));
  EXPECT_FALSE(vx::StrictlyBetween(7, 5, 7));
  EXPECT_FALSE(vx::StrictlyBetween(5, 5, 5));
  EXPECT_FALSE(vx::StrictlyBetween(kNaN, 5, 7));
}

struct FinderCase {
  const char* what;
  std::vector<std::pair<int, float>> bumps;  // on a flat series of 1s
  int n, S;
  bool peak;
  float t;
  int p;
  int want;
};

class Finder : public ::testing::TestWithParam<FinderCase> {};

TEST_P(Finder, Finds) {
  const FinderCase& k = GetParam();
  Rec c(std::vector<float>(k.n, 1.0f));
  for (auto [i, v] : k.bumps) c.P[i] = v;
  c.S = k.S;
  tagCALCINFO* ci = c.rec();
  int got = k.peak ? vx::FindPeak(ci, k.t, k.p) : vx::FindTrough(ci, k.t, k.p);
  EXPECT_EQ(got, k.want) << k.what;
  int lit = k.peak ? ref::find_peak(c.P.data(), k.S, k.n, 5, k.t, k.p)
                   : ref::find_trough(c.P.data(), k.S, k.n, 5, k.t, k.p);
  EXPECT_EQ(lit, k.want) << k.what << " (plain form)";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Finder,
    ::testing::Values(
        FinderCase{"one bump", {{10, 5}}, 20, 0, true, 0, 14, 10},
        // bar 12 has an equal bar 10 in its window and is still a peak
        FinderCase{"equal peaks, the latest", {{10, 5}, {12, 5}}, 20, 0, true, 0, 14, 12},
        FinderCase{"equal peak inside window", {{10, 5}, {12, 5}}, 20, 0, true, 0, 10, 10},
        // the window is W bars before and W - 1 after: bar 15 is outside
        FinderCase{"higher bar W after", {{10, 5}, {15, 6}}, 20, 0, true, 0, 10, 10},
        // bar 5 is inside the window of bar 10; nothing in 6..10 is a peak,
        // so the fallback takes the highest of 0..14: bar 5
        FinderCase{"higher bar W before", {{10, 5}, {5, 6}}, 20, 0, true, 0, 10, 5},
        FinderCase{"threshold is strict", {{10, 5}}, 20, 0, true, 5, 14, 0},
        FinderCase{"peak refuses p - W < S", {{10, 5}}, 20, 0, true, 0, 4, -1},
        FinderCase{"peak accepts p - W = S", {{3, 5}}, 20, 0, true, 0, 5, 3},
        FinderCase{"trough refuses p - W = S", {{3, 0}}, 20, 0, false, 2, 5, -1},
        FinderCase{"trough", {{10, 0}, {7, 0.5f}}, 20, 0, false, 2, 14, 10},
        FinderCase{"trough threshold strict", {{10, 0}}, 20, 0, false, 0, 14, 0},
        // h = min(p + W, n - 1) < p - W + 3
        FinderCase{"no room for a window", {{10, 5}}, 20, 0, true, 0, 22, -1},
        FinderCase{"position past the last bar", {{18, 5}}, 20, 0, true, 0, 21, 18},
        // the extreme at index 0 reads as none
        FinderCase{"fallback on bar 0", {{0, 9}, {8, 2}}, 20, 0, true, 0, 7, 0},
        FinderCase{"fallback on bar S", {{2, 9}, {10, 2}}, 20, 2, true, 0, 9, 2}));

TEST(Primitives, FallbackTakesTheFirstExtremeAndNaNNeverQualifies) {
  // Falling series: no windowed peak; the highest of S..p+W-1 is bar S.
  std::vector<float> down(20);
  for (int i = 0; i < 20; ++i) down[i] = 100.0f - i;
  Rec c(down);
  c.S = 3;
  EXPECT_EQ(vx::FindPeak(c.rec(), 0, 14), 3);
  // Rising: the lowest is bar S, the highest the end of the range, p + W - 1.
  std::vector<float> up(20);
  for (int i = 0; i < 20; ++i) up[i] = 1.0f + i;
  Rec u(up);
  u.S = 3;
  EXPECT_EQ(vx::FindTrough(u.rec(), 100, 14), 3);
  EXPECT_EQ(vx::FindPeak(u.rec(), 0, 12), 16);
  Rec nan(std::vector<float>(20, kNaN));
  EXPECT_EQ(vx::FindPeak(nan.rec(), -kInf, 14), 0);
  EXPECT_EQ(vx::FindTrough(nan.rec(), kInf, 14), 0);
  // The finder's window is at least 5 whatever param2 says.
  Rec w(std::vector<float>(20, 1.0f));
  w.P[12] = 5;
  w.P[8] = 6;  // 4 bars before 12: inside a window of 5
  w.w = 2;
  EXPECT_EQ(vx::FindPeak(w.rec(), 0, 12), 8);
}

// ---------------------------------------------------------------- Tline

// A refusal: -1 returned and the result left as it was.
constexpr int kRefused = -2;

struct SeriesCase {
  const char* what;
  std::vector<float> P;
  float w;
  std::optional<float> R, L;
  int S, type;
  int want_return;
  std::vector<std::pair<int, float>> want_marks;
};

std::vector<float> flat_with(int n, float base, const std::vector<std::pair<int, float>>& at) {
  std::vector<float> v(n, base);
  for (auto [i, x] : at) v[i] = x;
  return v;
}

std::vector<float> ramp(int n, float from, float step) {
  std::vector<float> v(n);
  for (int i = 0; i < n; ++i) v[i] = from + step * i;
  return v;
}

void run_case(const Fn& fn, const SeriesCase& k) {
  Rec c(k.P);
  c.w = k.w;
  c.R = k.R;
  c.L = k.L;
  c.S = k.S;
  c.type = k.type;
  const bool refused = k.want_return == kRefused;
  EXPECT_EQ(fn(c.rec()), refused ? -1 : k.want_return) << k.what;
  std::vector<float> want = refused ? std::vector<float>(k.P.size(), kUntouched)
                                    : marks(k.P.size(), k.S, k.want_marks);
  for (size_t i = 0; i < want.size(); ++i)
    EXPECT_EQ(c.r[i], want[i]) << k.what << ", bar " << i;
}

class TlineCases : public ::testing::TestWithParam<SeriesCase> {};
TEST_P(TlineCases, Marks) { run_case(kTline, GetParam()); }

const std::vector<float> kThreePeaks = flat_with(40, 5, {{10, 11}, {20, 10.05f}, {30, 10}});

INSTANTIATE_TEST_SUITE_P(
    Cases, TlineCases,
    ::testing::Values(
        // No windowed peak: the fallback takes bar n - 2; nothing is higher.
        SeriesCase{"rising", ramp(20, 1, 1), 5, {}, {}, 0, 8, 0, {{18, 1}}},
        // 10.05 is within 1 % of 10: the mark moves back to bar 20; 11 is
        // more than 1 % above 10.05: level 2.
        SeriesCase{"ratio merges", kThreePeaks, 5, {}, {}, 0, 8, 0, {{20, 1}, {10, 2}}},
        // 15 = 10 x 1.5 exactly is not above t x R: merged; 23 > 22.5: new.
        SeriesCase{"merge at exactly t x R", flat_with(40, 5, {{10, 23}, {20, 15}, {30, 10}}), 5,
                   1.5f, {}, 0, 8, 0, {{20, 1}, {10, 2}}},
        SeriesCase{"look-back 25", kThreePeaks, 5, {}, 25.0f, 0, 8, 0, {{20, 1}}},
        // n - 20 = 20 is not below 20: the search ends without a mark.
        SeriesCase{"look-back 20", kThreePeaks, 5, {}, 20.0f, 0, 8, 0, {{30, 1}}},
        // The search ends at the first peak ten times the latest value.
        SeriesCase{"ten times the last", flat_with(40, 1, {{10, 20}, {20, 10}, {30, 5}}), 5, {},
                   {}, 0, 8, 0, {{30, 1}, {20, 2}}},
        // No accepted peak: result[0] = 1 even with S > 0.
        SeriesCase{"none, S > 0", kThreePeaks, 5, {}, 1.0f, 3, 8, 3, {{0, 1}}},
        // param2 of 1: step 2 bars, finder window 5 cut at the last bar.
        SeriesCase{"short step", flat_with(12, 1, {{9, 3}}), 1, {}, {}, 0, 8, 0, {{9, 1}}},
        SeriesCase{"four bars, step 2", {1, 2, 3, 4}, 0, {}, {}, 0, 8, 0, {{0, 1}}},
        // Default look-back 240: bar 61 of 300 is 239 bars back, bar 60 is 240.
        // (Every bar of a flat stretch is a peak of its window: the first
        // search takes bar 294, and only the bump is higher.)
        SeriesCase{"default look-back in", flat_with(300, 1, {{61, 5}}), 5, {}, {}, 0, 8, 0,
                   {{294, 1}, {61, 2}}},
        SeriesCase{"default look-back out", flat_with(300, 1, {{60, 5}}), 5, {}, {}, 0, 8, 0,
                   {{294, 1}}},
        SeriesCase{"ticks refused", kThreePeaks, 5, {}, {}, 0, 2, kRefused, {}},
        SeriesCase{"negative start refused", kThreePeaks, 5, {}, {}, -1, 8, kRefused, {}},
        SeriesCase{"n < 2W refused", ramp(19, 1, 1), 10, {}, {}, 0, 8, kRefused, {}}));

TEST(Tline, MissingArgumentsAreRefusedAndNothingIsWritten) {
  Rec c(kThreePeaks);
  c.has_p1 = false;
  EXPECT_EQ(vx::tline(c.rec()), -1);
  Rec d(kThreePeaks);
  d.w.reset();
  EXPECT_EQ(vx::tline(d.rec()), -1);
  for (float x : c.r) EXPECT_EQ(x, kUntouched);
  for (float x : d.r) EXPECT_EQ(x, kUntouched);
}

// ---------------------------------------------------------------- TlineLow

class TlineLowCases : public ::testing::TestWithParam<SeriesCase> {};
TEST_P(TlineLowCases, Marks) { run_case(kTlineLow, GetParam()); }

const std::vector<float> kLows = flat_with(40, 10, {{10, 9.6f}, {20, 9.8f}, {30, 9.95f}});

INSTANTIATE_TEST_SUITE_P(
    Cases, TlineLowCases,
    ::testing::Values(
        // 9.95 is not below 10 / 1.01; 9.8 is; 9.6 is below 9.8 / 1.01.
        SeriesCase{"staircase", kLows, 5, {}, {}, 0, 8, 0, {{20, 1}, {10, 2}}},
        SeriesCase{"ticks accepted", kLows, 5, {}, {}, 0, 2, 0, {{20, 1}, {10, 2}}},
        SeriesCase{"outside the look-back", kLows, 5, {}, 15.0f, 0, 8, -1, {}},
        // The latest value is the lowest of all: nothing, -1, zeros written.
        SeriesCase{"latest is lowest", ramp(40, 50, -1), 5, {}, {}, 0, 8, -1, {}},
        SeriesCase{"n < 2W refused", kLows, 25, {}, {}, 0, 8, kRefused, {}}));

TEST(TlineLow, NoTroughWritesZerosFromS) {
  Rec c(ramp(40, 50, -1));
  c.S = 4;
  EXPECT_EQ(vx::tline_low(c.rec()), -1);
  EXPECT_EQ(c.r, marks(40, 4, {}));
}

// ---------------------------------------------------------------- pruning steps

TEST(Steps, ZigzagKeepsTheMostExtremeOfARunAndTheLatestOfEquals) {
  std::vector<float> r = {0, 5, 0, 7, 0, -3, -2, 0, 4, 4, -1, 6, 0};
  vx::zigzag_marks(r.data(), 0, 13);
  EXPECT_EQ(r, (std::vector<float>{0, 0, 0, 7, 0, 0, -2, 0, 0, 4, -1, 6, 0}));
  std::vector<float> run = {9, 3, 5, 2, 6};
  vx::zigzag_marks(run.data(), 0, 5);
  EXPECT_EQ(run, (std::vector<float>{9, 0, 0, 0, 0}));
  std::vector<float> from = {5, 0, 7, 6};
  vx::zigzag_marks(from.data(), 1, 4);  // bar 0 lies before the first valid bar
  EXPECT_EQ(from, (std::vector<float>{5, 0, 7, 0}));
}

TEST(Steps, CrossingPruneCountsStrictCrossingsOnly) {
  // 5: the pairs (4,6), (6,4), (4,6) cross it -> cleared at the third.
  // 4 and 6: every later pair only touches them.
  std::vector<float> r = {5, 0, 4, 6, 4, 6, 0, 4, 6};
  vx::prune_crossed(r.data(), 0, 9);
  EXPECT_EQ(r, (std::vector<float>{0, 0, 4, 6, 4, 6, 0, 4, 6}));
  std::vector<float> two = {5, 4, 6, 4};  // two crossings only
  vx::prune_crossed(two.data(), 0, 4);
  EXPECT_EQ(two, (std::vector<float>{5, 4, 6, 4}));
  std::vector<float> first = {5, 6, 4, 6, 4};  // pairs (6,4) (4,6) (6,4)
  vx::prune_crossed(first.data(), 0, 5);
  EXPECT_EQ(first[0], 0);
  std::vector<float> plain = {5, 0, 4, 6, 4, 6, 0, 4, 6};
  vx::prune_crossed_plain(plain.data(), 0, 9);
  EXPECT_EQ(plain, r);
}

TEST(Steps, ForwardThinningDividesLaterByEarlier) {
  // 100.5 (0.5 %), 99.6 (0.4 %) and 100.9 (0.9 %) are near 100; 101.5 is not.
  std::vector<float> P = {100, 100.5f, 99.6f, 101.5f, 100.9f};
  std::vector<float> r = {1, 2, 3, 4, 5};
  vx::thin_forward(P.data(), r.data(), 0, 5, 1.01f);
  EXPECT_EQ(r, (std::vector<float>{1, 0, 0, 4, 0}));
  // 1 % exactly is not below R - 1 (in single precision 0.01 > 1.01f - 1).
  std::vector<float> P2 = {100, 101};
  std::vector<float> r2 = {1, 1};
  vx::thin_forward(P2.data(), r2.data(), 0, 2, 1.01f);
  EXPECT_EQ(r2, (std::vector<float>{1, 1}));
  // R <= 1 thins nothing, equal values included.
  std::vector<float> r3 = {1, 1, 1, 1, 1};
  std::vector<float> P3 = {7, 7, 7, 7, 7};
  vx::thin_forward(P3.data(), r3.data(), 0, 5, 1.0f);
  EXPECT_EQ(r3, (std::vector<float>(5, 1)));
}

TEST(Steps, BackwardThinningDividesEarlierByLaterAndSparesTheBarBefore) {
  // 100 / 101 - 1 = -0.0099: within 1 %, so the later 101 removes the 100
  // the forward step kept.
  std::vector<float> P = {100, 0, 101};
  std::vector<float> r = {1, 0, 1};
  vx::thin_forward(P.data(), r.data(), 0, 3, 1.01f);
  EXPECT_EQ(r, (std::vector<float>{1, 0, 1}));
  vx::thin_backward(P.data(), r.data(), 0, 3, 1.01f);
  EXPECT_EQ(r, (std::vector<float>{0, 0, 1}));
  // On neighbouring bars the pair is never compared.
  std::vector<float> Q = {5, 100, 101};
  std::vector<float> q = {0, 1, 1};
  vx::thin_backward(Q.data(), q.data(), 0, 3, 1.01f);
  EXPECT_EQ(q, (std::vector<float>{0, 1, 1}));
  // A mark cleared by a later one no longer clears earlier marks.
  std::vector<float> Z = {100.8f, 0, 100.4f, 0, 100};
  std::vector<float> z = {1, 0, 1, 0, 1};
  vx::thin_backward(Z.data(), z.data(), 0, 5, 1.006f);
  // 100 clears 100.4 (0.4 %); 100.8 is 0.8 % from 100 and stays.
  EXPECT_EQ(z, (std::vector<float>{1, 0, 0, 0, 1}));
}

// ---------------------------------------------------------------- TlineAll

class TlineAllCases : public ::testing::TestWithParam<SeriesCase> {};
TEST_P(TlineAllCases, Ranks) { run_case(kTlineAll, GetParam()); }

std::vector<float> falling_from(int n, float top) { return ramp(n, top, -1); }

INSTANTIATE_TEST_SUITE_P(
    Cases, TlineAllCases,
    ::testing::Values(
        // Levels 140 100 120 80 130 100 150 90 on bars 5..40. 100 (bar 10)
        // and 120 are crossed three times; the rest stay. Reference 114:
        // 80 90 100 at or below rank -3 -2 -1, 130 140 150 rank 1 2 3.
        SeriesCase{"ranks", zigzag46(), 5, {}, {}, 0, 8, 0,
                   {{5, 2}, {20, -3}, {25, 1}, {30, -1}, {35, 3}, {40, -2}}},
        // The last bar moves the reference to 130, a level itself: -1.
        SeriesCase{"level equal to reference", zigzag46(90, 140), 5, {}, {}, 0, 8, 0,
                   {{5, 1}, {20, -4}, {25, -1}, {30, -2}, {35, 2}, {40, -3}}},
        // Bar 40 at 100: the swings 130-100 and 100-150 only touch the
        // 100 of bar 10, which now survives the crossing prune; the two
        // later 100s fall to the near-level prune.
        SeriesCase{"touches do not cross", zigzag46(100), 5, {}, {}, 0, 8, 0,
                   {{5, 2}, {10, -1}, {20, -2}, {25, 1}, {35, 3}}},
        // With R = 1 the three 100s all reach the ranking and share -3.
        SeriesCase{"equal levels share a rank", zigzag46(100), 5, 1.0f, {}, 0, 8, 0,
                   {{5, 2}, {10, -3}, {20, -4}, {25, 1}, {30, -3}, {35, 3}, {40, -3}}},
        // At 20000 and above no trough qualifies; the peaks zigzag down to
        // the highest, 20150.
        SeriesCase{"no troughs at 20000", zigzag46(90, 120, 20000), 5, {}, {}, 0, 8, 0,
                   {{35, 1}}},
        // Falling from bar S = 3: the peak fallback lands on bar S (ranked
        // like every other pivot); the troughs zigzag down to bar 18, whose
        // value is the reference itself.
        SeriesCase{"pivot on bar S", falling_from(20, 100), 5, {}, {}, 3, 8, 3,
                   {{3, 1}, {18, -1}}},
        // 11 bars: the only pivot is the fallback peak on bar 9, later than
        // n - W - 1; it is ranked against the list like the others.
        SeriesCase{"late fallback pivot", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 3}, 5, {}, {}, 0, 8, 0,
                   {{9, -1}}},
        SeriesCase{"ten bars are enough", ramp(10, 1, 1), 0, {}, {}, 0, 8, 0, {}},
        SeriesCase{"nine bars refused", ramp(9, 1, 1), 0, {}, {}, 0, 8, kRefused, {}},
        SeriesCase{"ticks refused", zigzag46(), 5, {}, {}, 0, 2, kRefused, {}}));

TEST(TlineAll, LevelListFailureLogsAndLeavesThePrunedLevels) {
  std::remove("VORNEX.log");
  Rec c(zigzag46());
  EXPECT_EQ(vx::tline_all(c.rec(), [](size_t) -> float* { return nullptr; }), -1);
  EXPECT_EQ(c.r, marks(46, 0, {{5, 140}, {20, 80}, {25, 130}, {30, 100}, {35, 150}, {40, 90}}));
  std::string log = vx::testing::log_file_text();
  EXPECT_NE(log.find(" ->  TlineAll 申请内存失败"), std::string::npos) << log;
}

// ---------------------------------------------------------------- TlineNear

class TlineNearCases : public ::testing::TestWithParam<SeriesCase> {};
TEST_P(TlineNearCases, Numbers) { run_case(kTlineNear, GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Cases, TlineNearCases,
    ::testing::Values(
        // The trough 100 on bar 30 is within 1 % of the one on bar 10.
        SeriesCase{"thinned", zigzag46(), 5, {}, {}, 0, 8, 0,
                   {{40, 1}, {35, 2}, {25, 3}, {20, 4}, {15, 5}, {10, 6}, {5, 7}}},
        SeriesCase{"R = 1 thins nothing", zigzag46(), 5, 1.0f, {}, 0, 8, 0,
                   {{40, 1}, {35, 2}, {30, 3}, {25, 4}, {20, 5}, {15, 6}, {10, 7}, {5, 8}}},
        // Peaks only, all within 1 % of the oldest one.
        SeriesCase{"no troughs at 20000", zigzag46(90, 120, 20000), 5, {}, {}, 0, 8, 0, {{5, 1}}},
        // Falling from bar S = 3: troughs 82..87 on bars 18..13 and the
        // fallback peak on bar S. With R = 1.0125 every second trough goes;
        // the pivot on bar S is numbered like the others (4, not its 7).
        SeriesCase{"pivot on bar S", falling_from(20, 100), 5, 1.0125f, {}, 3, 8, 3,
                   {{17, 1}, {15, 2}, {13, 3}, {3, 4}}},
        SeriesCase{"late fallback pivot", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 3}, 5, {}, {}, 0, 8, 0,
                   {{9, 1}}},
        SeriesCase{"ticks refused", zigzag46(), 5, {}, {}, 0, 2, kRefused, {}},
        SeriesCase{"n < 2W refused", zigzag46(), 24, {}, {}, 0, 8, kRefused, {}}));

// ---------------------------------------------------------------- bad input

TEST(BadInput, NeverCrashesNorWritesOutsideTheArrays) {
  // The vectors are exactly count long, so the sanitizers catch any access
  // outside them.
  const Fn fns[] = {kTline, kTlineAll, kTlineNear, kTlineLow};
  std::vector<std::vector<float>> series = {zigzag46(), std::vector<float>(46, kNaN),
                                            std::vector<float>(46, kInf),
                                            std::vector<float>(46, -kInf), {}, {3}, {3, 4}};
  std::vector<float> mixed = zigzag46();
  for (size_t i = 0; i < mixed.size(); i += 3) mixed[i] = (i % 2) ? kNaN : -kInf;
  mixed[7] = 0;
  mixed[8] = -50;
  series.push_back(mixed);
  const float odd[] = {0, -3, 1e9f, -1e9f, kNaN, kInf, -kInf, 2.9f};
  int calls = 0;
  for (const Fn& fn : fns) {
    for (const auto& s : series) {
      const int n = static_cast<int>(s.size());
      for (int start : {0, -1, -100, n, n + 5, n / 2}) {
        for (float w : odd) {
          for (float l : odd) {
            for (float r : {1.01f, 0.0f, -3.0f, kNaN, kInf}) {
              Rec c(s);
              c.S = start;
              c.w = w;
              c.L = l;
              c.R = r;
              int got = fn(c.rec());
              ++calls;
              ASSERT_GE(got, -1);
              if (start < 0 || n < 4) {
                EXPECT_EQ(got, -1);
                for (float x : c.r) EXPECT_EQ(x, kUntouched);
              }
            }
          }
        }
      }
    }
  }
  EXPECT_GT(calls, 10000);
}

// ---------------------------------------------------------------- equivalence

// A deterministic generator (xorshift).
struct Rng {
  uint32_t s;
  uint32_t next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
  int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
  double unit() { return next() / 4294967296.0; }
};

std::vector<float> random_series(Rng& g, int n, int style) {
  std::vector<float> v(n);
  double x = 50 + g.below(100);
  const double tick = style == 1 ? 1.0 : 0.01;  // style 1: coarse ticks, many equal values
  for (int i = 0; i < n; ++i) {
    x += (g.unit() - 0.5) * (style == 2 ? 4.0 : 1.0);
    if (x < 1) x = 2 - x;
    v[i] = static_cast<float>(std::round(x / tick) * tick);
  }
  if (style == 3) {  // values of every kind
    const float odd[] = {kNaN, kInf, -kInf, 0.0f, -5.0f, 20000.0f, 25000.0f, 1e-40f};
    for (int k = 0; k < n / 20 + 1; ++k) v[g.below(n)] = odd[g.below(8)];
  }
  if (style == 4)  // around the trough threshold
    for (float& f : v) f += 19950;
  if (style == 5 || style == 6) {  // rising or falling throughout, with flat steps
    float y = 50;
    for (int i = 0; i < n; ++i) {
      y += style == 5 ? 0.25f * g.below(3) : -0.125f * g.below(3);
      v[i] = y;
    }
  }
  return v;
}

bool same_bits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

TEST(Equivalence, LibraryMatchesThePlainRulesBitForBit) {
  Rng g{12345};
  const Fn lib[] = {kTline, kTlineAll, kTlineNear, kTlineLow};
  const Fn lit[] = {ref::tline, ref::tline_all, ref::tline_near, ref::tline_low};
  const char* names[] = {"Tline", "TlineAll", "TlineNear", "TlineLow"};
  const float ratios[] = {1.01f, 1.003f, 1.05f, 1.0f, 0.99f, 1.0001f, 1.5f};
  int compared = 0;
  for (int round = 0; round < 1500; ++round) {
    const int n = round % 10 == 0 ? 1000 + g.below(1500) : 10 + g.below(300);
    const int style = g.below(7);
    std::vector<float> P = random_series(g, n, style);
    const float w = static_cast<float>(g.below(14));
    const float R = ratios[g.below(7)];
    const float L = g.below(3) == 0 ? 240.0f : g.below(2) ? static_cast<float>(n) : g.below(n + 1);
    const int S = g.below(4) == 0 ? g.below(n / 3 + 1) : 0;
    for (int e = 0; e < 4; ++e) {
      Rec a(P), b(P);
      for (Rec* c : {&a, &b}) {
        c->w = w;
        c->R = R;
        c->L = L;
        c->S = S;
      }
      int ra = lib[e](a.rec());
      int rb = lit[e](b.rec());
      ASSERT_EQ(ra, rb) << names[e] << " round " << round;
      ASSERT_TRUE(same_bits(a.r, b.r)) << names[e] << " round " << round << " n " << n
                                       << " style " << style << " W " << w << " R " << R
                                       << " L " << L << " S " << S;
      ++compared;
    }
  }
  EXPECT_EQ(compared, 6000);
}

TEST(Equivalence, FindersMatchThePlainRules) {
  Rng g{777};
  for (int round = 0; round < 3000; ++round) {
    const int n = 10 + g.below(120);
    std::vector<float> P = random_series(g, n, g.below(5));
    Rec c(P);
    c.S = g.below(4) == 0 ? g.below(n / 2) : 0;
    c.w = static_cast<float>(g.below(12));
    tagCALCINFO* ci = c.rec();
    const int W = vx::pivot_window(ci->param2);
    const int p = g.below(n + 8) - 4;
    const float t = P[g.below(n)];
    ASSERT_EQ(vx::FindPeak(ci, t, p), ref::find_peak(P.data(), c.S, n, W, t, p)) << round;
    ASSERT_EQ(vx::FindTrough(ci, t, p), ref::find_trough(P.data(), c.S, n, W, t, p)) << round;
  }
}

// Runs of searches with one threshold give the finders' answers for any
// order of positions, on walks and on series that rise or fall throughout.
TEST(Equivalence, PivotScanMatchesTheFinders) {
  Rng g{4242};
  for (int round = 0; round < 400; ++round) {
    const int n = 10 + g.below(400);
    std::vector<float> P = random_series(g, n, g.below(7));
    vx::PivotSeries s;
    s.p = P.data();
    s.start = g.below(3) == 0 ? g.below(n / 2) : 0;
    s.count = n;
    s.window = 5 + g.below(8);
    const bool peak = g.below(2);
    const float t = g.below(2) ? P[g.below(n)] : (peak ? 0.0f : 20000.0f);
    vx::PivotScan scan(s, peak, t);
    int p = n - s.window - 1;
    for (int k = 0; k < 60; ++k) {
      const int want = peak ? vx::find_peak(s, t, p) : vx::find_trough(s, t, p);
      ASSERT_EQ(scan.find(p), want) << round << " p " << p;
      // mostly downwards as the exports search, sometimes back up
      p = g.below(5) == 0 ? g.below(n + 4) - 2 : (want > 0 ? want - s.window : p - 1 - g.below(3));
    }
  }
}

// The fast crossing prune on long random walks with many equal levels, where
// the skipping has to step back from subtrees joined only through a touch.
TEST(Equivalence, CrossingPruneOnLongZigzags) {
  Rng g{99};
  for (int round = 0; round < 200; ++round) {
    const int m = 50 + g.below(3000);
    std::vector<float> r(m);
    int x = 100;
    for (int i = 0; i < m; ++i) {
      x += g.below(2) ? 1 + g.below(3) : -1 - g.below(3);
      if (x < 1) x = 1;
      r[i] = static_cast<float>(x);
      if (g.below(7) == 0) r[i] = 0;  // bars with no mark
    }
    std::vector<float> a = r, b = r;
    vx::prune_crossed(a.data(), 0, m);
    vx::prune_crossed_plain(b.data(), 0, m);
    ASSERT_TRUE(same_bits(a, b)) << round;
  }
}

}  // namespace
