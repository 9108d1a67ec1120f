#include "frame/stkinfo.h"

#include <cstring>
#include <vector>

#include "frame/args.h"
#include "frame/log.h"
#include "frame/paths.h"
#include "frame/text.h"

namespace vx {

const StkInfoLayout kStkInfo70 = {"STKINFO70.DAT", 17574, 320};
const StkInfoLayout kStkInfo60 = {"STKINFO60.DAT", 11259470, 273};

bool stkinfo_count(const void* head, size_t n, int32_t* count) {
  if (n < kStkInfoCountAt + 4) return false;
  const unsigned char* p = static_cast<const unsigned char*>(head) + kStkInfoCountAt;
  uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
               static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
  *count = static_cast<int32_t>(v);
  return true;
}

bool stkinfo_matches(const char* record, const char* code) {
  size_t len = std::strlen(code);
  if (len >= kStkInfoRead) return false;  // its terminator would lie past the read part
  return record[0] == code[0] && std::memcmp(record, code, len + 1) == 0;
}

std::string stkinfo_code(const char* record) {
  size_t n = 0;
  while (n < kStkInfoRead && record[n]) ++n;
  return std::string(record, n);
}

namespace {

// Searches `got` bytes holding records first..., of which at most `limit`
// are wanted; a last record cut short still counts when its read part is
// whole. Returns the index within the bytes or -1.
long search_block(const char* bytes, size_t got, size_t record_size, size_t limit,
                  const char* code) {
  size_t usable = got / record_size;
  if (got % record_size >= kStkInfoRead) ++usable;
  if (usable > limit) usable = limit;
  for (size_t k = 0; k < usable; ++k)
    if (stkinfo_matches(bytes + k * record_size, code)) return static_cast<long>(k);
  return -1;
}

}  // namespace

long stkinfo_find_in_bytes(const void* image, size_t n, const StkInfoLayout& lay,
                           const char* code, char* out) {
  int32_t count = 0;
  if (!stkinfo_count(image, n, &count) || count <= 0 || lay.record_size < kStkInfoRead) return -1;
  if (lay.first_record < 0 || static_cast<unsigned long long>(lay.first_record) >= n) return -1;
  const char* bytes = static_cast<const char*>(image) + lay.first_record;
  long k = search_block(bytes, n - static_cast<size_t>(lay.first_record), lay.record_size,
                        static_cast<size_t>(count), code);
  if (k < 0) return -1;
  std::memcpy(out, bytes + static_cast<size_t>(k) * lay.record_size, kStkInfoRead);
  return k;
}

long stkinfo_find(File& f, const StkInfoLayout& lay, const char* code, char* out,
                  size_t chunk_bytes) {
  unsigned char head[kStkInfoCountAt + 4];
  int32_t count = 0;
  if (lay.record_size < kStkInfoRead || lay.first_record < 0) return -1;
  if (!f.seek(0, SEEK_SET) || f.read(head, sizeof head) != sizeof head) return -1;
  if (!stkinfo_count(head, sizeof head, &count) || count <= 0) return -1;
  if (!f.seek(lay.first_record, SEEK_SET)) return -1;

  size_t per = chunk_bytes / lay.record_size;
  if (per == 0) per = 1;
  // The default block lives on the stack: a large heap block allocated
  // anew on every call costs, in a host whose heap has been churned by
  // other work, more than the reads it serves.
  char stack_buf[kStkInfoChunk];
  std::vector<char> heap_buf;
  char* buf = stack_buf;
  if (per * lay.record_size > sizeof stack_buf) {
    heap_buf.resize(per * lay.record_size);
    buf = heap_buf.data();
  }
  size_t left = static_cast<size_t>(count);
  long first = 0;
  while (left > 0) {
    size_t recs = left < per ? left : per;
    size_t want = recs * lay.record_size;
    size_t got = f.read(buf, want);
    long k = search_block(buf, got, lay.record_size, recs, code);
    if (k >= 0) {
      std::memcpy(out, buf + static_cast<size_t>(k) * lay.record_size, kStkInfoRead);
      return first + k;
    }
    if (got < want) break;  // the end of the file
    first += static_cast<long>(recs);
    left -= recs;
  }
  return -1;
}

float GetStockInfo(const char* code, char* buf) {
  const char* exchange = market_prefix(code, false, PrefixForm::kExchange);
  char p70[kPathCap], p60[kPathCap];
  stock_info_path(p70, exchange, kStkInfo70.file_name);
  stock_info_path(p60, exchange, kStkInfo60.file_name);
  File f;
  const StkInfoLayout* lay = nullptr;
  if (p70[0] && f.open(p70, "rb")) {
    lay = &kStkInfo70;
  } else if (p60[0] && f.open(p60, "rb")) {
    lay = &kStkInfo60;
  } else {
    log_text2("没找到文件", p60);
    return -1;
  }
  long at = stkinfo_find(f, *lay, code, buf);
  f.close();
  if (at < 0) {
    log_text2("GetStockInfo 没有找到股票:", code);
    return -1;
  }
  return 0;
}

int LableGet_impl(tagCALCINFO* ci) {
  if (ci->is_index) return -1;
  if (ci->count <= 0) return -1;  // no last slot
  char record[kStkInfoRead];
  if (GetStockInfo(ci->label, record) != 0) return -1;
  set_last(ci, static_cast<float>(stkinfo_label(record)));
  return last_index(ci);
}

}  // namespace vx
