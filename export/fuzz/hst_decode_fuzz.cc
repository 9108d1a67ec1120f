// History files from outside (any bytes), and the time alignment of every
// period for any bar time.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "export/hst_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vx::HstFile f;
  bool ok = vx::decode_hst(data, size, &f);
  if (ok != (size >= vx::kHstHeaderSize)) std::abort();
  if (ok) {
    if (vx::kHstHeaderSize + f.records.size() * vx::kHstRecordSize + f.trailing_bytes != size)
      std::abort();
    if (std::strlen(f.header.copyright) > 64 || std::strlen(f.header.symbol) > 12) std::abort();
  }
  if (size >= 4) {
    int32_t t;
    std::memcpy(&t, data, 4);
    for (int type = 3; type <= 10; ++type) {
      int minutes = vx::hst_period_minutes(type);
      int64_t r = vx::hst_bar_time(t, minutes);
      int64_t back = static_cast<int64_t>(t) - r;
      int64_t span = minutes == 43200 ? 31 * 86400LL : minutes * 60LL;
      bool held = r == INT32_MIN;  // before the range: held at its start
      if (t >= 0 && (back < 0 || back >= span)) std::abort();
      if (t < 0 && minutes < 10080 && (back > 0 || back <= -span)) std::abort();  // toward zero
      if (t < 0 && minutes >= 10080 && !held && (back < 0 || back >= span)) std::abort();
      if (minutes == 10080 && !held && ((r / 86400) % 7 + 7) % 7 != 3) std::abort();  // a Sunday
    }
  }
  return 0;
}
