// What the file decoders behind `vxhost dump` share: their options and
// result, and the texts they write. Each subsystem decodes its own files
// beside its codec (blocks/block_dump.h, customdata/data_dump.h, ...); a
// decoder shows a file as text or CSV, and a damaged file as far as it
// makes sense, then reports the byte offset where it stops making sense.
// Texts are GBK. Nothing in a file can make a decoder read outside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vx {

struct DumpOptions {
  bool csv = false;
  std::string code;  // STKINFO and account files: only this security
};

struct DumpResult {
  std::string text;      // GBK
  long damaged_at = -1;  // byte offset where the file stops making sense
  std::string reason;    // why (GBK), when damaged_at >= 0
};

// printf into a string (texts up to 1 KB). Sizes and counts go in as
// uint64_t with PRIu64 (<cinttypes>): the same digits on 32-bit and 64-bit
// builds and natively.
std::string dump_fmt(const char* f, ...) __attribute__((format(printf, 1, 2)));

// The shortest text that reads back as the same float.
std::string float_text(float v);
// A double the host or Save2Mt4 widened from a float reads as that float
// (7.64, not 7.639999866); any other double keeps every digit.
std::string double_text(double v);

// One CSV line: fields holding a comma, quote or line end are quoted.
std::string csv_row(const std::vector<std::string>& fields);

// "YYYY-MM-DD", or "YYYY-MM-DD HH:MM:SS" with the clock, of a time in
// seconds since 1970 taken as it is (no time zone): the host's bar times
// are wall-clock fields counted as seconds. It is bar_time_text
// (frame/exchange_time.h), the form the log writes too.
std::string civil_text(int64_t t, bool with_clock);
// A true UTC time (alert and account entries) as Beijing time.
std::string beijing_text(int32_t t);

// The text of a fixed-size field: up to its first zero byte.
std::string fixed_text(const char* p, size_t n);
// True for a non-empty text of printable ASCII without spaces.
bool printable_code(const std::string& s);

// Records the first damage found (later ones are not reported).
void damage(DumpResult* r, size_t at, const std::string& why);
// Reports an incomplete last record of unit bytes among records that start
// at byte first of a file of size bytes; false when there is one. what
// names the record (GBK).
bool tail_ok(size_t size, size_t first, size_t unit, DumpResult* r, const char* what);
// Ends the listing of a file whose records (unit bytes each from byte first)
// were shown up to byte end of its size bytes: whole records of zeros after
// end, the tail of an append that a power cut stopped, are noted (in text
// only) as ignored by every reader; an incomplete last record is reported
// as tail_ok reports it.
void records_shown(size_t size, size_t end, size_t first, size_t unit, const DumpOptions& o,
                   DumpResult* r, const char* what);

}  // namespace vx
