// The host's stock information files STKINFO70.DAT and STKINFO60.DAT: a
// record count at byte 8 and fixed-size records from a fixed offset, each
// starting with the security's code and holding its label byte at 271.
// Plain functions over bytes and over an open File, shared by LableGet, the
// fuzzer and file inspectors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "frame/callinfo.h"
#include "frame/file.h"

namespace vx {

// The part of a record that is read: the code at 0, the label byte at 271.
constexpr size_t kStkInfoRead = 272;
constexpr size_t kStkInfoLabelAt = 271;
constexpr size_t kStkInfoCountAt = 8;
// Default size of the blocks the records are read in.
constexpr size_t kStkInfoChunk = 32 * 1024;

struct StkInfoLayout {
  const char* file_name;  // "STKINFO70.DAT"
  long first_record;      // byte offset of record 0
  size_t record_size;     // >= kStkInfoRead
};
extern const StkInfoLayout kStkInfo70;  // 17574, 320 bytes
extern const StkInfoLayout kStkInfo60;  // 11259470, 273 bytes

// Offset of record i.
inline long long stkinfo_record_offset(const StkInfoLayout& lay, long long i) {
  return lay.first_record + i * static_cast<long long>(lay.record_size);
}

// The record count (int32 at byte 8) of a file image, or of a file's first
// bytes; false when the image is shorter than 12 bytes. A negative count
// means no records.
bool stkinfo_count(const void* head, size_t n, int32_t* count);

// True when the record (at least kStkInfoRead bytes) starts with code as a
// whole zero-terminated text.
bool stkinfo_matches(const char* record, const char* code);

// The record's code, up to its terminator or the end of the read part.
std::string stkinfo_code(const char* record);

// The label byte, signed.
inline int stkinfo_label(const char* record) {
  return static_cast<int8_t>(record[kStkInfoLabelAt]);
}

// Searches a whole file image: the index of the first of the `count`
// records whose code is `code`, with its first 272 bytes copied to out
// (kStkInfoRead bytes); -1 when there is none. Records whose first 272 bytes
// do not all lie in the image (a file shorter than its count claims) are not
// searched.
long stkinfo_find_in_bytes(const void* image, size_t n, const StkInfoLayout& lay,
                           const char* code, char* out);

// The same over an open file, reading records in large blocks of
// chunk_bytes (at least one record). Blocks of 32 to 64 KB read as fast as
// any larger ones here, and the default one needs no heap block. Reads nothing beyond what the count
// and the file hold; a record cut off by the end of the file is not one.
long stkinfo_find(File& f, const StkInfoLayout& lay, const char* code, char* out,
                  size_t chunk_bytes = kStkInfoChunk);

// Finds the security's record in host folder + "data\" + SH or SZ +
// "\STKINFO70.DAT", else in STKINFO60.DAT, and copies its first 272 bytes
// into buf (at least kStkInfoRead bytes). Returns 0 when found, -1 when not
// (logging "没找到文件" with the STKINFO60.DAT path when neither file
// opens, or "GetStockInfo 没有找到股票:" with the code).
float GetStockInfo(const char* code, char* buf);

// LableGet on a call record: the label byte of the security's record into
// the last slot; -1 for an index or a security without a record.
int LableGet_impl(tagCALCINFO* ci);

}  // namespace vx
