/*
 * Converts between raw bytes and the records, floats and FB state of the data files, field by
 * field at fixed offsets. Both decode_records overloads take their count from record_count, so
 * they agree on where the records end.
 */
#include "customdata/data_file.h"

#include <cstring>

#include "frame/bytes.h"
#include "frame/file.h"

namespace vx {

bool keeps_one_record(long long set) { return set <= kLastSingleRecordSet; }

// 90000 becomes 86400, and -1 becomes 0.
int32_t day_of(int64_t t) { return static_cast<int32_t>(t / 86400 * 86400); }

DataRecord decode_record(const unsigned char* p) { return DataRecord{load_i32(p), load_f32(p + 4)}; }

void encode_record(const DataRecord& r, unsigned char* out) {
  store_i32(r.day, out);
  store_f32(r.value, out + 4);
}

size_t record_count(const void* buf, size_t n) {
  return whole_records(records_end(buf, n, 0, kRecordBytes));
}

size_t decode_records(const void* buf, size_t n, DataRecord* out, size_t max) {
  const unsigned char* p = static_cast<const unsigned char*>(buf);
  size_t k = record_count(buf, n);
  if (k > max) k = max;
  for (size_t i = 0; i < k; ++i) out[i] = decode_record(p + i * kRecordBytes);
  return k;
}

std::vector<DataRecord> decode_records(const void* buf, size_t n, size_t max) {
  size_t k = record_count(buf, n);
  std::vector<DataRecord> out(k < max ? k : max);
  // The vector already has the smaller of the record count and max, so the other overload fills it
  // exactly.
  if (!out.empty()) decode_records(buf, n, out.data(), out.size());
  return out;
}

size_t decode_floats(const void* buf, size_t n, float* out, size_t max) {
  const unsigned char* p = static_cast<const unsigned char*>(buf);
  // A remainder under 4 bytes is dropped: 10 bytes give 2 floats. Zeros at the end still count,
  // unlike in records.
  size_t k = n / 4;
  if (k > max) k = max;
  for (size_t i = 0; i < k; ++i) out[i] = load_f32(p + i * 4);
  return k;
}

bool decode_fb_state(const void* buf, size_t n, FbState* out) {
  // On false, out is left untouched; bytes past the twelfth are ignored.
  if (n < kFbStateBytes) return false;
  const unsigned char* p = static_cast<const unsigned char*>(buf);
  out->day = load_i32(p);
  out->next = load_i32(p + 4);
  out->total = load_f32(p + 8);
  return true;
}

void encode_fb_state(const FbState& s, unsigned char* out) {
  store_i32(s.day, out);
  store_i32(s.next, out + 4);
  store_f32(s.total, out + 8);
}

}  // namespace vx
