// SORTING over a fake interface: modes and argument forms, loading on the
// first call, the waits after a load that reached nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dragon/sorting.h"
#include "dragon/tests/fake_interface.h"

namespace qm {
namespace {

class FakePlatform : public Platform {
 public:
  FakeSource* source = nullptr;  // null: no interface configured
  uint64_t now = 1000;
  int opened = 0;
  uint64_t now_ms() override { return now; }
  std::unique_ptr<PageSource> open_source() override {
    ++opened;
    if (!source) return nullptr;
    // Hand out a view of the test's source.
    struct View : PageSource {
      FakeSource* s;
      explicit View(FakeSource* f) : s(f) {}
      FetchResult FetchPage(const std::string& d, int p) override { return s->FetchPage(d, p); }
    };
    return std::unique_ptr<PageSource>(new View(source));
  }
};

struct Call {
  char label[16] = {};
  std::vector<float> result;
  std::vector<float> p1;
  tagCALCINFO ci{};
  Call(const char* code, int count, std::vector<float> arg1, int start = -1) {
    std::strncpy(label, code, sizeof label - 1);
    result.assign(static_cast<size_t>(count), -7.0f);
    p1 = std::move(arg1);
    ci.label = label;
    ci.count = count;
    ci.result = result.empty() ? nullptr : result.data();
    ci.param1 = p1.empty() ? nullptr : p1.data();
    ci.param1_start = start;
  }
};

// SORTING's process-wide values on a fake interface that has no list until
// a test gives it days; the trading date is 2024-05-14.
class Sorting : public ::testing::Test {
 protected:
  void SetUp() override {
    plat.source = &src;
    q.trading_date = "2024-05-14";
  }

  // Calls SORTING from several threads at once, thread t for codes[t % 2]
  // in mode 1, and returns each thread's answer. The interface answers its
  // first request only once every thread is about to call, and slowly, so
  // the calls meet the load while it runs.
  std::vector<float> from_threads(const char* const codes[2]) {
    constexpr int kThreads = 8;
    std::atomic<int> calling{0};
    src.on_fetch = [&] {
      while (calling.load() < kThreads) std::this_thread::yield();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    };
    std::vector<float> answers(kThreads, -1);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        Call call(codes[t % 2], 2, {1});
        ++calling;
        answer_sorting(&call.ci, &q, &plat);
        answers[t] = call.result[1];
      });
    for (std::thread& t : threads) t.join();
    src.on_fetch = nullptr;
    return answers;
  }

  FakeSource src;
  FakePlatform plat;
  Qumat q;
};

TEST_F(Sorting, ModesAndArgumentForms) {
  src.days["2024-05-14"] = {{record("600000", "12345678", "成功率41.18%"),
                             record("000001", "5000", "无")}};
  struct Case {
    const char* code;
    std::vector<float> arg;
    int start;
    float want;
  } cases[] = {
      {"600000", {1}, -1, 1},         {"600000", {2}, -1, 1234.57f}, {"600000", {3}, -1, 41.18f},
      {"600000", {2.9f}, -1, 1234.57f}, {"600000", {-0.5f}, -1, 0},  {"600000", {0}, -1, 0},
      {"600000", {4}, -1, 0},         {"600000", {-1}, -1, 0},       {"600000", {}, -1, 0},
      {"000001", {2}, -1, 0.5f},      {"000001", {3}, -1, 0},        {"600001", {1}, -1, 0},
      {"600000", {NAN}, -1, 0},       {"600000", {INFINITY}, -1, 0},
      // A series: its first valid value selects the mode.
      {"600000", {9, 3, 1}, 1, 41.18f},
      // A first valid index at or past the last bar: no valid value.
      {"600000", {2, 2, 2}, 3, 0},    {"600000", {2, 2, 2}, 8, 0},
  };
  for (const Case& c : cases) {
    Call call(c.code, 3, c.arg, c.start);
    EXPECT_EQ(answer_sorting(&call.ci, &q, &plat), 0);
    EXPECT_FLOAT_EQ(call.result[2], c.want) << c.code << " start " << c.start;
    EXPECT_EQ(call.result[0], -7.0f);
    EXPECT_EQ(call.result[1], -7.0f);
  }
  // One load for all of them: probe and one page.
  EXPECT_EQ(src.asked.size(), 2u);
  EXPECT_EQ(plat.opened, 1);
}

TEST_F(Sorting, NoBarsWritesNothingButStillLoads) {
  src.days["2024-05-14"] = {{record("600000", "1", "成功率1%")}};
  Call call("600000", 0, {1});
  EXPECT_EQ(answer_sorting(&call.ci, &q, &plat), 0);
  EXPECT_EQ(q.entry_list.size(), 1u);
}

TEST_F(Sorting, NoInterfaceConfiguredAnswersZeroAndAsksAgainNextCall) {
  plat.source = nullptr;
  Call call("600000", 2, {1});
  EXPECT_EQ(answer_sorting(&call.ci, &q, &plat), 0);
  EXPECT_EQ(call.result[1], 0.0f);
  EXPECT_EQ(answer_sorting(&call.ci, &q, &plat), 0);
  EXPECT_EQ(plat.opened, 2);  // settings read afresh: an edit takes effect
  EXPECT_EQ(q.trading_date, "2024-05-14");
}

TEST_F(Sorting, AnUnreachableInterfaceIsLeftAloneForAMinute) {
  src.unreachable = true;
  Call call("600000", 2, {1});
  answer_sorting(&call.ci, &q, &plat);
  EXPECT_EQ(src.asked.size(), 1u);
  plat.now += kRetryWaitMs - 1;
  answer_sorting(&call.ci, &q, &plat);
  EXPECT_EQ(src.asked.size(), 1u);
  EXPECT_EQ(call.result[1], 0.0f);
  // After the wait a load runs again, and now finds the list.
  plat.now += 1;
  src.unreachable = false;
  src.days["2024-05-14"] = {{record("600000", "1", "成功率1%")}};
  answer_sorting(&call.ci, &q, &plat);
  EXPECT_EQ(call.result[1], 1.0f);
  EXPECT_EQ(src.asked.size(), 3u);
}

TEST_F(Sorting, ALoadWithoutAListIsTriedAgainFromTheSameDate) {
  Call call("600000", 1, {1});
  answer_sorting(&call.ci, &q, &plat);
  ASSERT_EQ(src.asked.size(), 10u);
  EXPECT_EQ(q.trading_date, "2024-05-14");
  src.days["2024-05-13"] = {{record("600000", "1", "成功率1%")}};
  answer_sorting(&call.ci, &q, &plat);
  EXPECT_EQ(src.asked[10], "2024-05-14 1");
  EXPECT_EQ(src.asked[11], "2024-05-13 1");
  EXPECT_EQ(q.trading_date, "2024-05-13");
  EXPECT_EQ(call.result[0], 1.0f);
}

TEST_F(Sorting, ThreadsCallingAtOnceLoadTheListOnceAndAllAnswerFromIt) {
  // 2024-05-14 has no list: the walk goes back a day.
  src.days["2024-05-13"] = {{record("600000", "1", "成功率1%")}, {record("600001", "1", "成功率1%")}};
  const char* const codes[2] = {"600001", "000001"};
  std::vector<float> answers = from_threads(codes);
  for (size_t t = 0; t < answers.size(); ++t) EXPECT_EQ(answers[t], t % 2 ? 0.0f : 1.0f) << t;
  std::vector<std::string> once = {"2024-05-14 1", "2024-05-13 1", "2024-05-13 1", "2024-05-13 2"};
  EXPECT_EQ(src.asked, once);
  EXPECT_EQ(plat.opened, 1);
  EXPECT_EQ(q.trading_date, "2024-05-13");
  EXPECT_EQ(q.entry_list.size(), 2u);
}

TEST_F(Sorting, ThreadsThatWaitedForALoadWithoutAListTakeItsOutcome) {
  // No day has a list.
  const char* const codes[2] = {"600000", "000001"};
  for (float a : from_threads(codes)) EXPECT_EQ(a, 0.0f);
  EXPECT_EQ(src.asked.size(), 10u);  // one walk of ten days, not one per thread
  EXPECT_EQ(q.trading_date, "2024-05-14");
  // A call after that load starts one of its own.
  Call call("600000", 1, {1});
  answer_sorting(&call.ci, &q, &plat);
  EXPECT_EQ(src.asked.size(), 20u);
}

TEST_F(Sorting, ModeIsTruncatedTowardZero) {
  EXPECT_EQ(mode_of(2.9f), 2);
  EXPECT_EQ(mode_of(-0.5f), 0);
  EXPECT_EQ(mode_of(-2.9f), -2);
  EXPECT_EQ(mode_of(NAN), 0);
  EXPECT_EQ(mode_of(1e20f), 2147483647);
  EXPECT_EQ(mode_of(-1e20f), -2147483647 - 1);
}

}  // namespace
}  // namespace qm
