#include "automation/alert_file.h"

#include <cstring>

#include "frame/bytes.h"

namespace vx {
void decode_alert_record(const void* bytes, AlertRecord* out) {
  const uint8_t* r = static_cast<const uint8_t*>(bytes);
  std::memcpy(out->security, r, sizeof out->security);
  out->time = static_cast<int32_t>(load_u32(r + 16));
  std::memcpy(out->raw, r + 20, sizeof out->raw);
  std::memcpy(out->kind, r + 28, sizeof out->kind);
}

uint32_t alert_kind_count(const void* bytes, size_t n) {
  if (n < alert::kHeaderSize) return 0;
  return load_u32(static_cast<const uint8_t*>(bytes) + 4);
}

AlertStatus decode_alert_file(const void* bytes, size_t n, AlertFile* out, size_t max_records) {
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  *out = AlertFile();
  if (n < alert::kHeaderSize) return AlertStatus::kShortHeader;
  out->first_word = load_u32(p);
  out->kind_count = load_u32(p + 4);
  // Checked before the count sizes anything, so a damaged header cannot ask for a huge table.
  if (out->kind_count == 0 || out->kind_count > alert::kMaxKinds) return AlertStatus::kBadKindCount;
  size_t head = alert::head_size(out->kind_count);
  if (n < head) return AlertStatus::kShortKinds;
  out->kinds.resize(out->kind_count);
  std::memcpy(out->kinds.data(), p + alert::kHeaderSize, alert::kKindSize * out->kind_count);
  // head includes this word, so it is the last 4 bytes: with 2 kinds head is 304 and the word sits
  // at 300.
  out->word_after = load_u32(p + head - 4);
  size_t whole = (n - head) / alert::kRecordSize;
  if (whole > max_records) whole = max_records;
  out->records.resize(whole);
  for (size_t i = 0; i < whole; ++i)
    decode_alert_record(p + head + i * alert::kRecordSize, &out->records[i]);
  out->bytes_left = n - head - whole * alert::kRecordSize;
  return AlertStatus::kOk;
}

bool alert_security_is(const AlertRecord& r, const char* key) {
  for (size_t i = 0; i < alert::kSecurityKeySize; ++i) {
    if (r.security[i] != key[i]) return false;
    if (r.security[i] == '\0') return true;
  }
  return true;
}

// Bytes after a name's terminator do not matter, and of two kinds with the same name the first
// wins.
size_t alert_kind_index(const std::vector<AlertKind>& kinds, const AlertRecord& r) {
  for (size_t j = 0; j < kinds.size(); ++j)
    if (std::strncmp(kinds[j].name, r.kind, alert::kNameSize) == 0) return j;
  return kinds.size();
}

// With a first bar at 09:30, an alert at 09:30:30 is -28770 seconds away: -479 after truncation,
// so slot 1. One at 13:01 gives 211, less 90 is slot 121.
int alert_minute_slot(int32_t alert_time, int32_t first_bar_time) {
  // 64-bit: a hostile pair of times must not overflow.
  int64_t m = (static_cast<int64_t>(alert_time) - first_bar_time) / 60 + 480;
  if (m < 0 || m >= 346) return -1;
  if (m > 135) m -= 90;
  return static_cast<int>(m);
}

}  // namespace vx
