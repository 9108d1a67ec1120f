/*
 * Converts bars to the history file layout and back. build_hst appends the header, one record per
 * bar and a closing record, with hst_bar_time moving each time to its period's start; decode_hst
 * reads the fields at fixed offsets. Fields are written one by one, so struct padding plays no
 * part, but a change in the append order needs the same change in those offsets.
 */
#include "export/hst_file.h"

#include <cstring>

#include "frame/bytes.h"
#include "frame/civil.h"
#include "frame/text.h"

namespace vx {

const char kHstCopyright[] = "(C)opyright 2003, MetaQuotes Software Corp.";

int hst_period_minutes(int data_type) {
  switch (data_type) {
    case period::kMin1: return 1;
    case period::kMin5: return 5;
    case period::kMin15: return 15;
    case period::kMin30: return 30;
    case period::kMin60: return 60;
    case period::kDay: return 1440;
    case period::kWeek: return 10080;
    case period::kMonth: return 43200;
    default: return 0;
  }
}

namespace {

// Rounds down for negative a, given a positive b: -1 / 86400 gives day -1, where plain division
// would give day 0.
int64_t floor_div(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Day number (days since 1970-01-01) of the first day of the month that
// day number d falls in.
int64_t month_start(int64_t d) { return d - (vx::civil_from_days(d).day - 1); }

int32_t clamp32(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// A fixed text field into a terminated buffer of field + 1 bytes.
void get_text(const unsigned char* p, size_t field, char* out) {
  size_t n = 0;
  while (n < field && p[n]) ++n;
  std::memcpy(out, p, n);
  out[n] = '\0';
}

}  // namespace

int32_t hst_bar_time(int32_t time, int period_minutes) {
  if (period_minutes <= 0) return time;
  const int64_t day = 86400;
  if (period_minutes == 10080) {
    int64_t d = floor_div(time, day);
    // Day 0 gives 4, Thursday. Adding 7 folds negative remainders back: day -5 gives -1, then 6,
    // Saturday.
    int64_t wday = ((d + 4) % 7 + 7) % 7;  // 1970-01-01 was a Thursday; 0 is Sunday
    return clamp32((d - wday) * day);
  }
  if (period_minutes == 43200) return clamp32(month_start(floor_div(time, day)) * day);
  int64_t step = static_cast<int64_t>(period_minutes) * 60;
  // With a 5-minute period 1000 becomes 900 and -1000 becomes -900.
  return static_cast<int32_t>(time / step * step);  // toward zero, never beyond time
}

void append_hst_header(std::string* out, const char* symbol, int32_t period_minutes) {
  append_i32(out, kHstVersion);
  char copyright[64] = {};
  std::memcpy(copyright, kHstCopyright, sizeof kHstCopyright);
  out->append(copyright, sizeof copyright);
  char sym[kHstSymbolCap] = {};
  copy_cut(sym, sizeof sym, symbol);
  out->append(sym, sizeof sym);
  append_i32(out, period_minutes);
  append_i32(out, 2);  // digits
  append_i32(out, 0);  // time sign
  append_i32(out, 0);  // last synchronisation
  // The fields so far take 96 bytes; these 52 complete the 148 that decode_hst expects.
  out->append(13 * 4, '\0');
}

void append_hst_record(std::string* out, const HstRecord& r) {
  // Low comes before high in the file. The size is 4 + 5 * 8 = 44 bytes.
  append_i32(out, r.time);
  append_f64(out, r.open);
  append_f64(out, r.low);
  append_f64(out, r.high);
  append_f64(out, r.close);
  append_f64(out, r.volume);
}

std::string build_hst(const char* symbol, int period_minutes, const QuoteBar* bars, int first,
                      int count) {
  if (first < 0) first = 0;
  std::string out;
  size_t n = first < count ? static_cast<size_t>(count - first) : 0;
  out.reserve(kHstHeaderSize + (n + 1) * kHstRecordSize);
  append_hst_header(&out, symbol, period_minutes);
  int64_t last_time = 0;
  bool any = false;
  for (int i = first; i < count; ++i) {
    const QuoteBar& b = bars[i];
    HstRecord r;
    r.time = hst_bar_time(b.time, period_minutes);
    r.open = b.open;
    r.low = b.low;
    r.high = b.high;
    r.close = b.close;
    r.volume = b.volume;
    append_hst_record(&out, r);
    last_time = r.time;
    any = true;
  }
  HstRecord closing;
  // Added in 64 bits and then clamped, so a late last bar cannot overflow. A month counts as 30
  // days here: a last bar of 1 January closes on 31 January.
  closing.time = any ? clamp32(last_time + static_cast<int64_t>(period_minutes) * 60) : 0;
  append_hst_record(&out, closing);
  return out;
}

// The output is reset first, so a failed call leaves it empty rather than holding earlier records.
bool decode_hst(const void* data, size_t n, HstFile* out) {
  *out = HstFile();
  if (!data || n < kHstHeaderSize) return false;
  const unsigned char* p = static_cast<const unsigned char*>(data);
  HstHeader& h = out->header;
  h.version = load_i32(p);
  get_text(p + 4, 64, h.copyright);
  get_text(p + 68, 12, h.symbol);
  h.period = load_i32(p + 80);
  h.digits = load_i32(p + 84);
  h.timesign = load_i32(p + 88);
  h.last_sync = load_i32(p + 92);
  for (int i = 0; i < 13; ++i) h.reserved[i] = load_i32(p + 96 + 4 * i);
  size_t body = n - kHstHeaderSize;
  // With 100 bytes after the header, whole is 2 and trailing_bytes is 12.
  size_t whole = body / kHstRecordSize;
  out->records.reserve(whole);
  for (size_t i = 0; i < whole; ++i) {
    const unsigned char* r = p + kHstHeaderSize + i * kHstRecordSize;
    HstRecord rec;
    rec.time = load_i32(r);
    rec.open = load_f64(r + 4);
    rec.low = load_f64(r + 12);
    rec.high = load_f64(r + 20);
    rec.close = load_f64(r + 28);
    rec.volume = load_f64(r + 36);
    out->records.push_back(rec);
  }
  out->trailing_bytes = body % kHstRecordSize;
  return true;
}

}  // namespace vx
