#include "customdata/data_file.h"

#include <cstring>

namespace vx {
namespace {

uint32_t get_u32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void put_u32(uint32_t v, unsigned char* p) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}

float get_f32(const unsigned char* p) {
  uint32_t u = get_u32(p);
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

void put_f32(float f, unsigned char* p) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  put_u32(u, p);
}

int32_t get_i32(const unsigned char* p) {
  uint32_t u = get_u32(p);
  int32_t v;
  std::memcpy(&v, &u, sizeof v);
  return v;
}

void put_i32(int32_t v, unsigned char* p) {
  uint32_t u;
  std::memcpy(&u, &v, sizeof u);
  put_u32(u, p);
}

}  // namespace

int32_t day_of(int64_t t) { return static_cast<int32_t>(t / 86400 * 86400); }

DataRecord decode_record(const unsigned char* p) { return DataRecord{get_i32(p), get_f32(p + 4)}; }

void encode_record(const DataRecord& r, unsigned char* out) {
  put_i32(r.day, out);
  put_f32(r.value, out + 4);
}

size_t decode_records(const void* buf, size_t n, DataRecord* out, size_t max) {
  const unsigned char* p = static_cast<const unsigned char*>(buf);
  size_t k = whole_records(n);
  if (k > max) k = max;
  for (size_t i = 0; i < k; ++i) out[i] = decode_record(p + i * kRecordBytes);
  return k;
}

std::vector<DataRecord> decode_records(const void* buf, size_t n, size_t max) {
  size_t k = whole_records(n);
  std::vector<DataRecord> out(k < max ? k : max);
  if (!out.empty()) decode_records(buf, n, out.data(), out.size());
  return out;
}

size_t decode_floats(const void* buf, size_t n, float* out, size_t max) {
  const unsigned char* p = static_cast<const unsigned char*>(buf);
  size_t k = n / 4;
  if (k > max) k = max;
  for (size_t i = 0; i < k; ++i) out[i] = get_f32(p + i * 4);
  return k;
}

bool decode_fb_state(const void* buf, size_t n, FbState* out) {
  if (n < kFbStateBytes) return false;
  const unsigned char* p = static_cast<const unsigned char*>(buf);
  out->day = get_i32(p);
  out->next = get_i32(p + 4);
  out->total = get_f32(p + 8);
  return true;
}

void encode_fb_state(const FbState& s, unsigned char* out) {
  put_i32(s.day, out);
  put_i32(s.next, out + 4);
  put_f32(s.total, out + 8);
}

}  // namespace vx
