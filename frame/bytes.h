// Little-endian fields of the files the libraries read and write, whatever
// the byte order of the machine the plain code runs on.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace vx {

inline uint32_t load_u32(const unsigned char* p) {
  // Each byte is widened to uint32_t before its shift; as a promoted int, a p[3] of 0x80 or more
  // would overflow when shifted by 24.
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

inline uint64_t load_u64(const unsigned char* p) {
  // The low word comes first: bytes 01 00 00 00 02 00 00 00 give 0x0000000200000001.
  return static_cast<uint64_t>(load_u32(p)) | static_cast<uint64_t>(load_u32(p + 4)) << 32;
}

inline int32_t load_i32(const unsigned char* p) {
  uint32_t u = load_u32(p);
  int32_t v;
  // Copies the bit pattern, so FF FF FF FF gives -1.
  std::memcpy(&v, &u, sizeof v);
  return v;
}

inline float load_f32(const unsigned char* p) {
  uint32_t u = load_u32(p);
  float v;
  // memcpy reinterprets the bits without breaking the aliasing rules; a cast of u would convert
  // its numeric value instead.
  std::memcpy(&v, &u, sizeof v);
  return v;
}

inline double load_f64(const unsigned char* p) {
  uint64_t u = load_u64(p);
  double v;
  std::memcpy(&v, &u, sizeof v);
  return v;
}

inline void store_u32(uint32_t v, unsigned char* p) {
  // Shifts the value rather than copying its memory, so 0x01020304 is stored as 04 03 02 01 on any
  // machine.
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

inline void store_u64(uint64_t v, unsigned char* p) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

inline void store_i32(int32_t v, unsigned char* p) {
  uint32_t u;
  std::memcpy(&u, &v, sizeof u);
  store_u32(u, p);
}

inline void store_f32(float v, unsigned char* p) {
  uint32_t u;
  std::memcpy(&u, &v, sizeof u);
  store_u32(u, p);
}

inline void store_f64(double v, unsigned char* p) {
  uint64_t u;
  std::memcpy(&u, &v, sizeof u);
  store_u64(u, p);
}

// Appends a field to a byte string.
inline void append_i32(std::string* out, int32_t v) {
  unsigned char b[4];
  store_i32(v, b);
  out->append(reinterpret_cast<const char*>(b), sizeof b);
}

inline void append_f64(std::string* out, double v) {
  unsigned char b[8];
  store_f64(v, b);
  // The explicit length keeps zero bytes, which a C string append would stop at.
  out->append(reinterpret_cast<const char*>(b), sizeof b);
}

}  // namespace vx
