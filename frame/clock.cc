/*
 * Computes clock numbers and a trailing sum over tick bars, written into the host's result slots.
 */
#include "frame/clock.h"

#include "frame/args.h"

namespace vx {

float systime_value(int hour, int minute, int second) {
  return static_cast<float>(hour * 10000 + minute * 100 + second);
}

float trading_minute(int hour, int minute) {
  int m = hour * 60 + minute - 564;  // 564 is 09:24
  if (m < 0) m = 0;
  if (m > 0 && m < 5) m = 5;
  if (m > 125 && m < 215) m = 185;
  // 13:00 is 216 here and becomes 126, following 11:29 at 125.
  if (m > 215) m -= 90;
  if (m > 245) m = 245;
  return static_cast<float>(m);
}

int sum_sec(tagCALCINFO* ci) {
  if (ci->data_type != period::kTick || !ci->param1 || !ci->param2) return -1;
  const int start = ci->param1_start;
  if (start < 0) return -1;
  int window = trunc_int(ci->param2[0]);
  if (window > 300) window = 300;
  const QuoteBar* bars = ci->data;
  for (int i = ci->count - 1; i >= start; --i) {
    float sum = 0;
    for (int j = i; j >= start + 1; --j) {
      sum += ci->param1[j];
      // Measured from the bar before j: with bars 3 seconds apart and a window of 6, bars i and
      // i-1 are summed. Element start is never added, so its result is 0.
      long long back = static_cast<long long>(bars[i].time) - bars[j - 1].time;
      if (back >= window) break;
    }
    ci->result[i] = sum;
  }
  return start;
}

}  // namespace vx
