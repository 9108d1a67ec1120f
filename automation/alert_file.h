// The host's alert file ALERT.DAT: a header, a table of alert kinds, one
// word behind the table and the history of fired alerts. Plain C++ over the
// bytes of the file, so every reader of the file (almtime, ClearAlarm, file
// inspectors) decodes it the same way.
//
//   offset 0            first header word (the host's; written back as is)
//   offset 4            K, the number of kinds (valid 1..20)
//   offset 8            K AlertKind records of 146 bytes
//   offset 8 + 146 K    a word (the host's; written back as is)
//   offset 12 + 146 K   N AlertRecord records of 52 bytes
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vx {
namespace alert {

constexpr size_t kHeaderSize = 8;
constexpr size_t kKindSize = 146;
constexpr size_t kRecordSize = 52;
constexpr uint32_t kMaxKinds = 20;
constexpr size_t kMaxRecords = 4000;
constexpr size_t kNameSize = 24;
constexpr size_t kSecurityKeySize = 8;  // the part of the security area compared

// Bytes of the header, the kind table of k kinds and the word after it.
constexpr size_t head_size(uint32_t k) { return kHeaderSize + kKindSize * k + 4; }
// The largest file prefix a reader ever looks at.
constexpr size_t kMaxReadSize = head_size(kMaxKinds) + kRecordSize * kMaxRecords;

}  // namespace alert

// One alert kind, 146 bytes. Only the name is ours to read; the other bytes
// are kept so that the table can be written back byte for byte.
struct AlertKind {
  uint8_t lead[4];
  char name[alert::kNameSize];  // zero-terminated, or filling all 24 bytes
  uint8_t rest[118];
};
static_assert(sizeof(AlertKind) == alert::kKindSize, "AlertKind is 146 bytes");

// One fired alert, 52 bytes.
struct AlertRecord {
  char security[16];  // market prefix + code; the first 8 bytes are compared
  int32_t time;       // seconds since 1970, UTC
  uint8_t raw[8];
  char kind[alert::kNameSize];
};
static_assert(sizeof(AlertRecord) == alert::kRecordSize, "AlertRecord is 52 bytes");

enum class AlertStatus {
  kOk,
  kShortHeader,    // fewer than 8 bytes
  kBadKindCount,   // K is 0 or above 20
  kShortKinds,     // the kind table or the word after it is not all there
};

struct AlertFile {
  uint32_t first_word = 0;
  uint32_t kind_count = 0;
  std::vector<AlertKind> kinds;
  uint32_t word_after = 0;
  // Whole records after the word, at most the decoder's limit.
  std::vector<AlertRecord> records;
  // Bytes after the last whole record the decoder took (a partial record,
  // or records beyond the limit).
  size_t bytes_left = 0;
};

// Decodes the bytes of an alert file. Records past max_records are not
// decoded (the readers of the host's file stop at 4000). Anything but kOk
// leaves out with what was decoded up to the failure.
AlertStatus decode_alert_file(const void* bytes, size_t n, AlertFile* out,
                              size_t max_records = alert::kMaxRecords);

// Decodes one record from its 52 bytes.
void decode_alert_record(const void* bytes, AlertRecord* out);

// The kind count of a header (8 bytes or more); 0 when n < 8.
uint32_t alert_kind_count(const void* bytes, size_t n);

// True when the record's security area equals key over at most 8 bytes (the
// comparison ends at the first zero byte of either side).
bool alert_security_is(const AlertRecord& r, const char* key);

// Index of the first kind whose name equals the record's kind name over 24
// bytes; kinds.size() when none does.
size_t alert_kind_index(const std::vector<AlertKind>& kinds, const AlertRecord& r);

// The minute slot of an alert on an intraday minute series whose first bar
// is at first_bar_time: (alert - first bar) / 60 truncated toward zero, plus
// 480 (the alert file keeps UTC, the bars are stamped eight hours ahead),
// inside 0..345, less 90 after the morning close (slot 135). -1 when the
// alert falls outside the trading day.
int alert_minute_slot(int32_t alert_time, int32_t first_bar_time);

}  // namespace vx
