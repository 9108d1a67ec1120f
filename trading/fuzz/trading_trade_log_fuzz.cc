// The trade-log line rules and the Deal line step over hostile logs and
// call records.
#include <cstddef>
#include <cstdint>

#include "trading/deal.h"
#include "trading/fuzz/fuzz_env.h"
#include "trading/trade_log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static vx::QuietEnv env;
  if (size < vx::FuzzRecord::kHead) return 0;
  const char* text = reinterpret_cast<const char*>(data + vx::FuzzRecord::kHead);
  size_t n = size - vx::FuzzRecord::kHead;
  vx::FuzzRecord r(data, 8);
  int mode = r.extra % 3;  // 0 and two others
  // Day bars (dates decide) or, with the mode byte's top bit, 1-minute bars
  // (moments decide).
  r.ci.data_type = r.extra & 0x80 ? 3 : 8;
  vx::for_each_trade_log_line(text, n, [&](const char* line, size_t len) {
    vx::DealFields f;
    vx::split_deal_line(line, len, &f);
    int64_t when = 0;
    if (vx::deal_time(f.time_text, &when))
      vx::place_deal(&r.ci, r.ci.param1_start, when, vx::deal_value(f, mode));
    vx::deal_line(&r.ci, mode, r.ci.param1_start, line, len);
  });
  return 0;
}
