/*
 * Assembles a formula-call record that points at storage owned by one Call object. Chained setters
 * fill that storage with bars, label, period and up to four arguments, and record() then ties it
 * together with raw pointers. Setting anything afterwards can leave an earlier record stale or
 * dangling, so record() belongs last, just before the call. The free functions make synthetic bars
 * to feed in.
 */
#include "host/call.h"

#include <cstring>

#include "frame/civil.h"

namespace th {

int64_t utc(int year, int month, int day, int hour, int minute, int second) {
  return vx::civil_seconds(year, month, day, hour, minute, second);
}

std::vector<QuoteBar> spaced_bars(int64_t first, int step, const std::vector<float>& closes) {
  std::vector<QuoteBar> out;
  for (size_t i = 0; i < closes.size(); ++i) {
    QuoteBar b{};
    // The product is taken in 64 bits before narrowing, so the sum must fit the 32-bit bar time;
    // with a step of 86400 the third bar lies 172800 seconds after first.
    b.time = static_cast<int32_t>(first + static_cast<int64_t>(i) * step);
    b.close = closes[i];
    b.open = closes[i];
    b.high = closes[i] + 0.5f;
    b.low = closes[i] - 0.5f;
    // Volume and amount grow by one per bar (1000, 1001, 1002), so neighbouring bars can be told
    // apart.
    b.volume = 1000.0f + static_cast<float>(i);
    b.amount = 10000.0f + static_cast<float>(i);
    out.push_back(b);
  }
  return out;
}

std::vector<QuoteBar> daily_bars(int64_t first_day, const std::vector<float>& closes) {
  return spaced_bars(first_day, 86400, closes);
}

Call::Call() { code("600000"); }

Call::Call(std::vector<QuoteBar> b) {
  code("600000");
  bars(std::move(b));
}

Call& Call::code(const std::string& label, bool is_index) {
  // With the whole array cleared and at most 63 bytes copied, the label stays zero-terminated; a
  // longer one is cut.
  std::memset(label_, 0, sizeof label_);
  std::strncpy(label_, label.c_str(), sizeof label_ - 1);
  is_index_ = is_index;
  return *this;
}

Call& Call::bars(std::vector<QuoteBar> b) {
  bars_ = std::move(b);
  result_.assign(bars_.size(), kUntouched);
  return *this;
}

Call& Call::period(int t) {
  data_type_ = t;
  return *this;
}

Call& Call::series(std::vector<float> v, int s) {
  p1_ = std::move(v);
  has_p1_ = true;
  // Each call sets the start index again, so start() has an effect only when it comes after
  // series() or number().
  start_ = s;
  return *this;
}

Call& Call::number(float v, int s) {
  p1_.assign(1, v);
  has_p1_ = true;
  start_ = s;
  return *this;
}

Call& Call::arg2(float v) { p2_ = v; return *this; }
Call& Call::arg3(float v) { p3_ = v; return *this; }
Call& Call::arg4(float v) { p4_ = v; return *this; }
Call& Call::no_arg1() { has_p1_ = false; p1_.clear(); return *this; }
Call& Call::no_arg2() { p2_.reset(); return *this; }
Call& Call::no_arg3() { p3_.reset(); return *this; }
Call& Call::no_arg4() { p4_.reset(); return *this; }
Call& Call::start(int s) { start_ = s; return *this; }

tagCALCINFO* Call::record() {
  // Starting from an empty record leaves the pointer of every argument not set below null.
  ci_ = tagCALCINFO{};
  ci_.size = sizeof(tagCALCINFO);
  ci_.label = label_;
  ci_.is_index = is_index_ ? 1 : 0;
  ci_.count = static_cast<int32_t>(bars_.size());
  ci_.data = bars_.empty() ? nullptr : bars_.data();
  ci_.param1_start = start_;
  ci_.param1 = has_p1_ ? p1_.data() : nullptr;
  if (p2_) { p2v_ = *p2_; ci_.param2 = &p2v_; }
  if (p3_) { p3v_ = *p3_; ci_.param3 = &p3v_; }
  if (p4_) { p4v_ = *p4_; ci_.param4 = &p4v_; }
  // Refills only when the size differs, so values written through an earlier record stay until
  // bars() resets them.
  if (result_.size() != bars_.size()) result_.assign(bars_.size(), kUntouched);
  ci_.result = result_.empty() ? nullptr : result_.data();
  ci_.data_type = data_type_;
  return &ci_;
}

}  // namespace th
