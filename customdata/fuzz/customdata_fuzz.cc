// Fuzzes the readers of outside bytes: custom data files (whole records,
// the 4000-record limit, laying them onto daily bars) and FB state files.
// Input: byte 0 = number of bars (0..63), byte 1 = first valid bar, then 4
// bytes of time per bar, then the file bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <vector>

#include "customdata/data_file.h"
#include "customdata/store.h"

namespace {
// Encoded bytes match the decoded ones. A float goes through the x87 stack
// on 32-bit x86, which may quieten a signalling NaN, so a NaN only has to
// stay a NaN.
void check_same(const unsigned char* a, const unsigned char* b, size_t n) {
  for (size_t i = 0; i + 4 <= n; i += 4) {
    if (std::memcmp(a + i, b + i, 4) == 0) continue;
    float x, y;
    std::memcpy(&x, a + i, 4);
    std::memcpy(&y, b + i, 4);
    if (!(x != x && y != y)) std::abort();
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t n) {
  using namespace vx;
  // FB state: any bytes decode or are refused, and decode round-trips.
  FbState st;
  if (decode_fb_state(in, n, &st)) {
    unsigned char out[kFbStateBytes];
    encode_fb_state(st, out);
    check_same(out, in, kFbStateBytes);
  }

  if (n < 2) return 0;
  int bars = in[0] % 64;
  int start = static_cast<int8_t>(in[1]);
  size_t pos = 2;
  std::vector<QuoteBar> data(static_cast<size_t>(bars));
  for (int i = 0; i < bars && pos + 4 <= n; ++i, pos += 4) {
    int32_t t;
    std::memcpy(&t, in + pos, 4);
    data[i].time = t;
  }
  const uint8_t* file = in + pos;
  size_t file_n = n - pos;

  // Whole records less zero records at the end (an unfinished append).
  std::vector<DataRecord> recs = decode_records(file, file_n);
  const size_t real = record_count(file, file_n);
  if (real > file_n / kRecordBytes || recs.size() != std::min(real, kMaxRecords)) std::abort();
  if (real > 0 && record_count(file + (real - 1) * kRecordBytes, kRecordBytes) != 1) std::abort();
  for (size_t i = real * kRecordBytes; i < file_n / kRecordBytes * kRecordBytes; ++i)
    if (file[i] != 0) std::abort();
  for (size_t i = 0; i < recs.size(); ++i) {
    unsigned char out[kRecordBytes];
    encode_record(recs[i], out);
    check_same(out, file + i * kRecordBytes, kRecordBytes);
  }
  std::vector<float> floats(file_n / 4);
  if (decode_floats(file, file_n, floats.data(), floats.size()) != floats.size()) std::abort();

  // The result array is exactly as long as the bars, so ASan sees any stray
  // write; slots before start must stay untouched.
  float* result = new float[bars ? bars : 1];
  for (int i = 0; i < bars; ++i) result[i] = -1.0f;
  place_by_date(recs.data(), recs.size(), bars ? data.data() : nullptr, start, bars, result);
  for (int i = 0; i < bars && i < start; ++i)
    if (result[i] != -1.0f) std::abort();
  delete[] result;
  return 0;
}
