// The host's call record and bar record. This layout is an ABI shared with
// the DZH host and with QUMAT: every field is 32 bits, little-endian, 4-byte
// aligned. The struct must be called tagCALCINFO, because that name is part
// of five exported symbols.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 4)

struct QuoteBar {
  int32_t time;    // seconds since 1970-01-01 (Unix time)
  float open;
  float high;
  float low;
  float close;
  float volume;
  float amount;
  uint16_t aux_a;  // not read by VORNEX; copied by QUMAT
  uint16_t aux_b;
};

struct tagCALCINFO {
  int32_t size;          // read by QUMAT only
  int32_t version;       // read by QUMAT only
  int32_t serial;        // read by QUMAT only
  char* label;           // security code, no market prefix
  int32_t is_index;      // nonzero for an index
  int32_t count;         // bars in data, slots in result
  QuoteBar* data;        // oldest first
  void* data_ex;         // 52-byte extended records; may be null
  int32_t param1_start;  // first valid element of a series; negative: a number
  float* param1;         // series of count floats, or one float; null if absent
  float* param2;         // one float each; null when absent
  float* param3;
  float* param4;
  float* result;         // count slots, owned by the host
  int32_t data_type;     // period code, see Period
  float* fin_data;       // read by QUMAT only
};

#pragma pack(pop)

static_assert(sizeof(QuoteBar) == 32, "QuoteBar is 32 bytes");
static_assert(offsetof(QuoteBar, close) == 16, "QuoteBar.close at 16");
static_assert(offsetof(QuoteBar, aux_a) == 28, "QuoteBar.aux_a at 28");
static_assert(offsetof(QuoteBar, aux_b) == 30, "QuoteBar.aux_b at 30");

// The host's layout, with its 4-byte pointers: only a 32-bit build has it
// (a 64-bit build of the tests lays the same fields out with 8-byte ones).
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(tagCALCINFO) == 64, "tagCALCINFO is 64 bytes");
static_assert(offsetof(tagCALCINFO, size) == 0, "size at 0");
static_assert(offsetof(tagCALCINFO, version) == 4, "version at 4");
static_assert(offsetof(tagCALCINFO, serial) == 8, "serial at 8");
static_assert(offsetof(tagCALCINFO, label) == 12, "label at 12");
static_assert(offsetof(tagCALCINFO, is_index) == 16, "is_index at 16");
static_assert(offsetof(tagCALCINFO, count) == 20, "count at 20");
static_assert(offsetof(tagCALCINFO, data) == 24, "data at 24");
static_assert(offsetof(tagCALCINFO, data_ex) == 28, "data_ex at 28");
static_assert(offsetof(tagCALCINFO, param1_start) == 32, "param1_start at 32");
static_assert(offsetof(tagCALCINFO, param1) == 36, "param1 at 36");
static_assert(offsetof(tagCALCINFO, param2) == 40, "param2 at 40");
static_assert(offsetof(tagCALCINFO, param3) == 44, "param3 at 44");
static_assert(offsetof(tagCALCINFO, param4) == 48, "param4 at 48");
static_assert(offsetof(tagCALCINFO, result) == 52, "result at 52");
static_assert(offsetof(tagCALCINFO, data_type) == 56, "data_type at 56");
static_assert(offsetof(tagCALCINFO, fin_data) == 60, "fin_data at 60");
#endif

// Period codes of data_type.
namespace period {
constexpr int kMinuteSeries = 1;  // one bar per trading minute of the day
constexpr int kTick = 2;          // bars seconds apart
constexpr int kMin1 = 3;
constexpr int kMin5 = 4;
constexpr int kMin15 = 5;
constexpr int kMin30 = 6;
constexpr int kMin60 = 7;
constexpr int kDay = 8;
constexpr int kWeek = 9;
constexpr int kMonth = 10;
}  // namespace period

// The calling convention of every export.
#if defined(_WIN32)
#define VX_EXPORT extern "C" int __stdcall
#else
#define VX_EXPORT extern "C" int
#endif
