// The MetaTrader 4 history file (".HST", header version 400): a 148-byte
// header, one 44-byte record per bar, little-endian. Encoding for Save2Mt4
// and decoding for tools that inspect such files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frame/callinfo.h"

namespace vx {

constexpr int32_t kHstVersion = 400;
constexpr size_t kHstHeaderSize = 148;
constexpr size_t kHstRecordSize = 44;
constexpr size_t kHstSymbolCap = 12;  // 11 characters and a terminator
extern const char kHstCopyright[];    // "(C)opyright 2003, MetaQuotes Software Corp."

// The period in minutes that a bar period code is written with, or 0 for a
// code that has no history file (ticks, the intraday minute series, ...).
int hst_period_minutes(int data_type);

// The time a bar is written with. Minutes, hours and days are cut down to a
// multiple of the period (counted from 1970-01-01 00:00, the division
// truncated toward zero). Weeks and months start where the terminal starts
// them: a week on its Sunday 00:00, a month on its first day 00:00, both of
// the bar's time in UTC. Values beyond the 32-bit range are held at its ends.
int32_t hst_bar_time(int32_t time, int period_minutes);

struct HstHeader {
  int32_t version = 0;
  char copyright[65] = {};  // the 64-byte field, always terminated here
  char symbol[13] = {};     // the 12-byte field, always terminated here
  int32_t period = 0;
  int32_t digits = 0;
  int32_t timesign = 0;
  int32_t last_sync = 0;
  int32_t reserved[13] = {};
};

struct HstRecord {
  int32_t time = 0;
  double open = 0, low = 0, high = 0, close = 0, volume = 0;
};

// Appends the 148-byte header: version 400, the copyright text, the symbol
// (cut to 11 bytes at a character boundary), the period, digits 2, the rest 0.
void append_hst_header(std::string* out, const char* symbol, int32_t period_minutes);
void append_hst_record(std::string* out, const HstRecord& r);

// The whole file for bars[first..count-1]: the header, a record per bar and
// the closing record (the last record's time plus the period, all prices 0;
// time 0 when there is no bar). first below 0 is taken as 0.
std::string build_hst(const char* symbol, int period_minutes, const QuoteBar* bars, int first,
                      int count);

struct HstFile {
  HstHeader header;
  std::vector<HstRecord> records;  // every whole record, the closing one included
  size_t trailing_bytes = 0;       // bytes after the last whole record
};

// Decodes the bytes of a history file. False when they hold no whole header;
// a cut last record shows in trailing_bytes. Any bytes at all are safe.
bool decode_hst(const void* data, size_t n, HstFile* out);

}  // namespace vx
