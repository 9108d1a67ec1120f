#include "trading/trade_log.h"

#include <cstdlib>
#include <cstring>

#include "frame/exchange_time.h"
#include "frame/text.h"

namespace vx {
namespace {

const char kActions[] = "开多平多开空平空";

// Copies field bytes [p, p + n) into dst (cap bytes): line ends dropped,
// cut at a character boundary to cap - 1 bytes. True when it fit whole.
bool take_field(const char* p, size_t n, char* dst, size_t cap) {
  while (n > 0 && (p[n - 1] == '\r' || p[n - 1] == '\n')) --n;
  size_t keep = gbk_cut_length(p, n, cap - 1);
  std::memcpy(dst, p, keep);
  dst[keep] = '\0';
  return keep == n;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The value of the n digits at q.
int digits_value(const char* q, int n) {
  int v = 0;
  for (int k = 0; k < n; ++k) v = v * 10 + (q[k] - '0');
  return v;
}

// Reads a number of least..most digits at *p that no further digit
// continues, and moves *p past it.
bool read_number(const char** p, int least, int most, int* out) {
  int k = 0;
  while (k < most && is_digit((*p)[k])) ++k;
  if (k < least || is_digit((*p)[k])) return false;
  *out = digits_value(*p, k);
  *p += k;
  return true;
}

// Reads YYYYMMDD, or YYYY, a separator ('-' or '/'), M or MM, the same
// separator, D or DD; the values are not checked yet.
bool read_date(const char** p, int* y, int* mo, int* d) {
  const char* q = *p;
  int run = 0;
  while (is_digit(q[run])) ++run;
  if (run == 8) {
    *y = digits_value(q, 4);
    *mo = digits_value(q + 4, 2);
    *d = digits_value(q + 6, 2);
    *p = q + 8;
    return true;
  }
  if (!read_number(&q, 4, 4, y)) return false;
  const char sep = *q;
  if (sep != '-' && sep != '/') return false;
  ++q;
  if (!read_number(&q, 1, 2, mo) || *q++ != sep || !read_number(&q, 1, 2, d)) return false;
  *p = q;
  return true;
}

}  // namespace

size_t trade_log_piece_length(const char* p, size_t n, bool at_end) {
  const size_t most = kTradeLogLineCap - 1;
  size_t look = n < most ? n : most;
  const void* lf = std::memchr(p, '\n', look);
  if (lf) return static_cast<size_t>(static_cast<const char*>(lf) - p) + 1;
  if (n >= most) return most;
  return at_end ? n : 0;
}

void split_deal_line(const char* line, size_t len, DealFields* out) {
  const void* nul = std::memchr(line, '\0', len);
  if (nul) len = static_cast<size_t>(static_cast<const char*>(nul) - line);
  struct Slot {
    char* buf;
    size_t cap;
  } slots[5] = {{out->time_text, sizeof out->time_text},
                {out->action, sizeof out->action},
                {out->number2, sizeof out->number2},
                {out->number3, sizeof out->number3},
                // room for the "*" the log adds
                {out->code, sizeof out->code - 1}};
  for (Slot& s : slots) s.buf[0] = '\0';
  out->code_whole = true;
  size_t at = 0;
  for (int k = 0; k < 5; ++k) {
    if (at > len) break;  // fewer fields: the rest stay empty
    const void* comma = std::memchr(line + at, ',', len - at);
    size_t end = comma ? static_cast<size_t>(static_cast<const char*>(comma) - line) : len;
    bool whole = take_field(line + at, end - at, slots[k].buf, slots[k].cap);
    if (k == 4) out->code_whole = whole;
    at = end + 1;
  }
}

int deal_action_code(const char* text) {
  if (!text[0]) return 0;
  const char* hit = std::strstr(kActions, text);
  if (!hit) return 0;
  return 1 + static_cast<int>(hit - kActions) / 4;
}

double deal_number(const char* text) {
  const char* p = text;
  while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\v' || *p == '\f') ++p;
  const char* start = p;
  if (*p == '+' || *p == '-') ++p;
  size_t digits = 0;
  while (is_digit(*p)) ++p, ++digits;
  if (*p == '.') {
    ++p;
    while (is_digit(*p)) ++p, ++digits;
  }
  if (digits == 0) return 0;
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    if (is_digit(*q)) {
      while (is_digit(*q)) ++q;
      p = q;
    }
  }
  // Only the plain decimal form goes to strtod (no hex, no inf or nan words),
  // so both platforms read the same number.
  char buf[kDealTextCap];
  size_t n = static_cast<size_t>(p - start);
  if (n >= sizeof buf) n = sizeof buf - 1;
  std::memcpy(buf, start, n);
  buf[n] = '\0';
  return std::strtod(buf, nullptr);
}

float deal_value(const DealFields& f, int mode) {
  if (mode == 0)
    return static_cast<float>(deal_action_code(f.action) * static_cast<double>(kDealActionScale) +
                              deal_number(f.number2));
  return static_cast<float>(deal_number(f.number3));
}

bool deal_time(const char* text, int64_t* bar_time) {
  int colons = 0;
  for (const char* p = text; *p; ++p) colons += *p == ':';
  const char* p = text;
  while (is_blank(*p)) ++p;
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  if (!read_date(&p, &y, &mo, &d)) return false;
  if (colons > 0) {
    if (!is_blank(*p)) return false;
    while (is_blank(*p)) ++p;
    if (!read_number(&p, 1, 2, &h) || *p++ != ':' || !read_number(&p, 1, 2, &mi)) return false;
    if (colons > 1 && (*p++ != ':' || !read_number(&p, 1, 2, &s))) return false;
  }
  // The calendar is checked here rather than carried, which would turn
  // 2024-02-30 into March and 24:00 into the next day.
  if (!is_civil_date(y, mo, d) || !is_clock_time(h, mi, s)) return false;
  *bar_time = bar_time_from_fields(y, mo, d, h, mi, s);
  return true;
}

}  // namespace vx
