#include "automation/alert_rows.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "frame/exchange_time.h"
#include "frame/text.h"

namespace vx {
namespace {

// The whole number of the leading digits of the two characters at pos, not
// reading past the end of the text.
int two_digit_field(const char* text, size_t len, size_t pos) {
  int v = 0;
  for (size_t i = pos; i < pos + 2 && i < len; ++i) {
    char c = text[i];
    if (c < '0' || c > '9') break;
    v = v * 10 + (c - '0');
  }
  return v;
}

}  // namespace

int64_t ParseAlertTime(const char* text) {
  const size_t len = std::strlen(text);
  return bar_time_from_fields(bar_time_fields(exchange_now()).year, two_digit_field(text, len, 0),
                              two_digit_field(text, len, 3), two_digit_field(text, len, 6),
                              two_digit_field(text, len, 9), two_digit_field(text, len, 11));
}

float alert_time_value(int64_t alert_time) {
  const CivilTime t = bar_time_fields(alert_time);
  return static_cast<float>(t.hour * 10000 + t.minute * 100 + t.second);
}

double leading_decimal(const char* s) {
  while (*s == ' ' || *s == '\t') ++s;
  double sign = 1;
  if (*s == '+' || *s == '-') sign = *s++ == '-' ? -1 : 1;
  double v = 0;
  bool digits = false;
  for (; *s >= '0' && *s <= '9'; ++s, digits = true) v = v * 10 + (*s - '0');
  if (*s == '.') {
    double scale = 0.1;
    for (++s; *s >= '0' && *s <= '9'; ++s, scale /= 10, digits = true) v += (*s - '0') * scale;
  }
  return digits ? sign * v : 0;
}

void alert_row_values(const char* const cells[4], AlertRowValues* out) {
  // The code is its first 6 bytes; a Chinese character is not split.
  size_t n = gbk_cut_length(cells[0], std::strlen(cells[0]), 6);
  std::memcpy(out->code, cells[0], n);
  out->code[n] = '\0';
  copy_cut(out->kind, sizeof out->kind, cells[1]);
  out->time = ParseAlertTime(cells[2]);
  out->time_value = alert_time_value(out->time);
  double v = leading_decimal(cells[3]);
  // Hundreds of digits overflow: the value is then the infinity of its sign.
  out->cell3_value = std::fabs(v) <= FLT_MAX ? static_cast<float>(v) : (v < 0 ? -HUGE_VALF : HUGE_VALF);
}

bool AlertRowCursor::begin() {
  bool idle = false;
  return running_.compare_exchange_strong(idle, true, std::memory_order_acquire);
}

int AlertRowCursor::first_new(int n) const { return taken_ <= n ? taken_ : 0; }

void AlertRowCursor::end(int next) {
  taken_ = next;
  running_.store(false, std::memory_order_release);
}

void AlertRowCursor::abandon() { running_.store(false, std::memory_order_release); }

}  // namespace vx
