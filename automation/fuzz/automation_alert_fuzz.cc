// The alert file decoder over any bytes: it must never read outside them,
// and what it reports must agree with the layout.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "automation/alert_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vx::AlertFile f;
  vx::AlertStatus s = vx::decode_alert_file(data, size, &f);
  if (s != vx::AlertStatus::kOk) return 0;
  size_t head = vx::alert::head_size(f.kind_count);
  if (f.kinds.size() != f.kind_count || head > size ||
      head + f.records.size() * vx::alert::kRecordSize + f.bytes_left != size ||
      f.records.size() > vx::alert::kMaxRecords)
    std::abort();
  // The kinds are the file's bytes, as a rewrite would put them back.
  if (std::memcmp(f.kinds.data(), data + vx::alert::kHeaderSize, f.kinds.size() * 146) != 0)
    std::abort();
  int32_t first_bar = size >= 4 ? static_cast<int32_t>(data[0] | data[1] << 8) : 0;
  for (const vx::AlertRecord& r : f.records) {
    size_t j = vx::alert_kind_index(f.kinds, r);
    if (j > f.kinds.size()) std::abort();
    int m = vx::alert_minute_slot(r.time, first_bar);
    if (m < -1 || m > 255) std::abort();
    (void)vx::alert_security_is(r, "SH600000");
  }
  return 0;
}
