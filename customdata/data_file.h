// The custom data file and the FB state file: plain records and their byte
// codecs. Files have no header; every field is little-endian. Decoders work
// on whole records only and ignore what an append cut short by a power cut
// can leave at the end (a partial record, whole records of zeros: no writer
// stores a zero day with a zero value), so a file of any size (a torn
// write, a foreign file) is read safely.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vx {

// One stored value: a day (seconds since 1970 cut down to a multiple of
// 86400) and the value.
struct DataRecord {
  int32_t day;
  float value;
};
static_assert(sizeof(DataRecord) == 8, "DataRecord is 8 bytes");

// FB's running total for the current security, carried from call to call.
struct FbState {
  int32_t day;    // day of the last bar when the state was saved
  int32_t next;   // index of the first bar not yet added
  float total;    // running total
};
static_assert(sizeof(FbState) == 12, "FbState is 12 bytes");

constexpr size_t kRecordBytes = 8;
constexpr size_t kFbStateBytes = 12;
// Readers take at most this many records (or floats) from the start of a file.
constexpr size_t kMaxRecords = 4000;

// t cut down to a whole day: (t / 86400) * 86400, the division truncating
// toward zero (so a time before 1970 rounds up toward 1970). This differs
// on purpose from bar_day (frame/exchange_time.h), which rounds down to the
// calendar date: the two part only before 1970, where the data files hold
// the day as they always have, truncated, so a file stays the same bytes.
int32_t day_of(int64_t t);

// True for the data sets that keep one record only (savedata makes their
// file afresh on every call): the sets up to kLastSingleRecordSet.
constexpr long long kLastSingleRecordSet = 10;
bool keeps_one_record(long long set);

// Whole records in n bytes.
inline size_t whole_records(size_t n) { return n / kRecordBytes; }

DataRecord decode_record(const unsigned char* p);
void encode_record(const DataRecord& r, unsigned char* out);

// The records of a file image (or of its head) of n bytes: its whole
// records less whole records of zeros at the end.
size_t record_count(const void* buf, size_t n);

// Decodes up to max records (as record_count counts them) from the start of
// buf (n bytes) into out and returns how many.
size_t decode_records(const void* buf, size_t n, DataRecord* out, size_t max);
std::vector<DataRecord> decode_records(const void* buf, size_t n, size_t max = kMaxRecords);

// Little-endian 32-bit floats (numbered data files read by readfile): up to
// max whole floats from the start of buf.
size_t decode_floats(const void* buf, size_t n, float* out, size_t max);

// The FB state from the first 12 bytes of buf; false when n is below 12.
bool decode_fb_state(const void* buf, size_t n, FbState* out);
void encode_fb_state(const FbState& s, unsigned char* out);

}  // namespace vx
