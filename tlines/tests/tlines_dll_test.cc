// The trend-line exports through VORNEX.dll's export table, on hand-worked
// series (the same ones the unit tests work out rule by rule).
#include <gtest/gtest.h>

#include <vector>

#include "host/call.h"
#include "host/testing/test_folder.h"
#include "host/plugin.h"

namespace {

using th::Call;
using th::kUntouched;

// Joins neighbouring corners with straight lines: {5, 140} to {10, 100} gives 124 on bar 7. Bars
// must strictly ascend, since the last one sets the length and a repeated bar would divide by
// zero.
std::vector<float> corners(const std::vector<std::pair<int, float>>& c) {
  std::vector<float> v(c.back().first + 1);
  for (size_t k = 0; k + 1 < c.size(); ++k) {
    auto [b0, v0] = c[k];
    auto [b1, v1] = c[k + 1];
    for (int i = b0; i <= b1; ++i) v[i] = v0 + (v1 - v0) * (i - b0) / (b1 - b0);
  }
  return v;
}

// Peaks 140 120 130 150 on bars 5 15 25 35, troughs 100 80 100 90 on 10..40.
std::vector<float> zigzag46() {
  return corners({{0, 110}, {5, 140}, {10, 100}, {15, 120}, {20, 80}, {25, 130}, {30, 100},
                  {35, 150}, {40, 90}, {45, 120}});
}

std::vector<float> expect(size_t n, const std::vector<std::pair<int, float>>& at) {
  std::vector<float> v(n, 0.0f);
  for (auto [i, x] : at) v[i] = x;
  return v;
}

class Tlines : public th::HostTest {
 protected:
  th::Plugin dll{th::vornex_path()};
  // Arguments 3 and 4 stay out, so the ratio 1.01 and the look-back 240 apply until a test sets
  // them.
  Call make(const std::vector<float>& P) {
    Call c(th::daily_bars(th::utc(2024, 1, 2), P));
    c.series(P).arg2(5);
    return c;
  }
  int call(const char* name, Call& c) { return dll.call(name, c.record()); }
};

TEST_F(Tlines, TlineAllRanksTheSurvivingLevels) {
  Call c = make(zigzag46());
  ASSERT_EQ(call("_TlineAll@4", c), 0);
  // Sorted, the levels are 80 90 100 130 140 150. Bar 44 holds 114, so the lower three rank -3 to
  // -1 and the upper three 1 to 3.
  EXPECT_EQ(c.result(), expect(46, {{5, 2}, {20, -3}, {25, 1}, {30, -1}, {35, 3}, {40, -2}}));
  EXPECT_TRUE(th::log_entries().empty());
}

TEST_F(Tlines, TlineNearUnderItsTypeEncodedName) {
  EXPECT_EQ(dll.fn("_TlineNear@4"), nullptr);
  Call c = make(zigzag46());
  ASSERT_EQ(call("?TlineNear@@YGHPAUtagCALCINFO@@@Z", c), 0);
  EXPECT_EQ(c.result(),
            expect(46, {{40, 1}, {35, 2}, {25, 3}, {20, 4}, {15, 5}, {10, 6}, {5, 7}}));
  // A ratio of 1 keeps bar 30, which 1.01 thins out, so each older pivot's number grows by one.
  c.arg3(1.0f);
  ASSERT_EQ(call("?TlineNear@@YGHPAUtagCALCINFO@@@Z", c), 0);
  EXPECT_EQ(c.result(), expect(46, {{40, 1}, {35, 2}, {30, 3}, {25, 4}, {20, 5}, {15, 6},
                                    {10, 7}, {5, 8}}));
}

TEST_F(Tlines, TlineStaircaseWithRatioAndLookBack) {
  std::vector<float> P(40, 5.0f);
  P[10] = 11;
  P[20] = 10.05f;  // within 1 % of 10: takes the mark over
  P[30] = 10;
  Call c = make(P);
  ASSERT_EQ(call("_Tline@4", c), 0);
  // Bar 30 is marked 1 first, then loses it to bar 20. 11 exceeds 10.05 x 1.01, about 10.15, and
  // opens level 2.
  EXPECT_EQ(c.result(), expect(40, {{20, 1}, {10, 2}}));
  // Bar 20 lies 40 - 20 = 20 bars back and the look-back test is strict, so the search ends before
  // bar 20 can displace bar 30.
  c.arg4(20);
  ASSERT_EQ(call("_Tline@4", c), 0);
  EXPECT_EQ(c.result(), expect(40, {{30, 1}}));
}

TEST_F(Tlines, TlineLowStaircaseAcceptsTicks) {
  std::vector<float> P(40, 10.0f);
  P[10] = 9.6f;
  P[20] = 9.8f;
  P[30] = 9.95f;  // not below 10 / 1.01
  Call c = make(P);
  c.period(2);
  ASSERT_EQ(call("_TlineLow@4", c), 0);
  EXPECT_EQ(c.result(), expect(40, {{20, 1}, {10, 2}}));
  c.arg4(15);  // both troughs lie outside the look-back
  // Here -1 means no trough was kept; unlike a refusal, it comes after the result was cleared,
  // hence the zeros.
  EXPECT_EQ(call("_TlineLow@4", c), -1);
  EXPECT_EQ(c.result(), expect(40, {}));
}

TEST_F(Tlines, RefusalsLeaveTheResultUntouched) {
  const char* names[] = {"_Tline@4", "_TlineAll@4", "?TlineNear@@YGHPAUtagCALCINFO@@@Z",
                         "_TlineLow@4"};
  for (const char* name : names) {
    std::vector<Call> refused;
    refused.push_back(make(zigzag46()).no_arg1());
    refused.push_back(make(zigzag46()).no_arg2());
    refused.push_back(make(zigzag46()).start(-1));
    refused.push_back(make(zigzag46()).arg2(24));  // 46 bars < 2 x 24
    // TlineLow has no test of the period code, so this call would run.
    if (std::string(name) != "_TlineLow@4") refused.push_back(make(zigzag46()).period(2));
    for (Call& c : refused) {
      EXPECT_EQ(call(name, c), -1) << name;
      // Arguments are checked before the result is cleared, so a refusal writes nothing.
      EXPECT_EQ(c.result(), std::vector<float>(46, kUntouched)) << name;
    }
  }
  EXPECT_TRUE(th::log_entries().empty());
}

}  // namespace
