// Builds the host's call record from bars and arguments, as the DZH host
// fills it for one formula call.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frame/callinfo.h"

namespace th {

// The value every result slot holds before a call, so a test sees which
// slots the export wrote.
constexpr float kUntouched = -7777.0f;

// Seconds since 1970 of a UTC calendar moment.
int64_t utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// Bars on consecutive days from a UTC day (time a whole day, as the host
// stamps daily bars), with the given closes; open, high and low follow the
// close, volume and amount are fixed.
std::vector<QuoteBar> daily_bars(int64_t first_day, const std::vector<float>& closes);
// Bars a fixed number of seconds apart from a start time.
std::vector<QuoteBar> spaced_bars(int64_t first, int step_seconds, const std::vector<float>& closes);

class Call {
 public:
  Call();
  explicit Call(std::vector<QuoteBar> bars);

  Call& code(const std::string& label, bool is_index = false);
  Call& bars(std::vector<QuoteBar> bars);
  Call& period(int data_type);
  // Argument 1 as a series with its first valid index.
  Call& series(std::vector<float> values, int start = 0);
  // Argument 1 as a single number (param1_start negative).
  Call& number(float value, int start = -1);
  Call& arg2(float v);
  Call& arg3(float v);
  Call& arg4(float v);
  Call& no_arg1();
  Call& no_arg2();
  Call& no_arg3();
  Call& no_arg4();
  Call& start(int param1_start);

  // The record, pointing into this object; valid while it lives unchanged.
  tagCALCINFO* record();
  std::vector<float>& result() { return result_; }
  const std::vector<QuoteBar>& bar_list() const { return bars_; }
  int count() const { return static_cast<int>(bars_.size()); }

 private:
  std::vector<QuoteBar> bars_;
  std::vector<float> result_;
  std::vector<float> p1_;
  std::optional<float> p2_, p3_, p4_;
  bool has_p1_ = false;
  int start_ = 0;
  int data_type_ = period::kDay;
  bool is_index_ = false;
  // The code, with room behind it: QUMAT reads a second text 10 bytes in.
  char label_[64] = {};
  float p2v_ = 0, p3v_ = 0, p4v_ = 0;
  tagCALCINFO ci_{};
};

}  // namespace th
