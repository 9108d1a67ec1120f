/*
 * Builds the pieces of a dump: numbers, times, fixed fields and CSV rows come back as strings,
 * while the record checks write into a shared DumpResult. There, notes are appended to the text
 * and only the first damage is kept, so callers must check a file in the order its faults should
 * count. records_shown closes a listing and leaves the incomplete last record to tail_ok, which
 * reports through damage.
 */
#include "frame/file_dump.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "frame/exchange_time.h"

namespace vx {

std::string dump_fmt(const char* f, ...) {
  // Longer output is cut to 1023 bytes and a terminator.
  char buf[1024];
  va_list ap;
  va_start(ap, f);
  std::vsnprintf(buf, sizeof buf, f, ap);
  va_end(ap);
  return buf;
}

std::string float_text(float v) {
  // Tries 6, 7, then 8 digits; 9 always suffice for a float. NaN equals nothing, so it falls
  // through to the last line.
  for (int digits = 6; digits < 9; ++digits) {
    std::string t = dump_fmt("%.*g", digits, v);
    if (static_cast<float>(std::strtod(t.c_str(), nullptr)) == v) return t;
  }
  return dump_fmt("%.9g", v);
}

std::string double_text(double v) {
  // The bound keeps the narrowing cast within float's range.
  if (std::isfinite(v) && std::fabs(v) < 3e38 && static_cast<double>(static_cast<float>(v)) == v)
    return float_text(static_cast<float>(v));
  for (int digits = 15; digits < 17; ++digits) {
    std::string t = dump_fmt("%.*g", digits, v);
    if (std::strtod(t.c_str(), nullptr) == v) return t;
  }
  return dump_fmt("%.17g", v);
}

namespace {

std::string csv_field(const std::string& s) {
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string out = "\"";
  for (char c : s) {
    // A quote inside is doubled: a"b becomes "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::string csv_row(const std::vector<std::string>& fields) {
  std::string out;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) out += ',';
    out += csv_field(fields[i]);
  }
  return out + "\n";
}

std::string civil_text(int64_t t, bool with_clock) { return bar_time_text(t, with_clock); }

std::string beijing_text(int32_t t) { return civil_text(bar_time_of_moment(t), true); }

std::string fixed_text(const char* p, size_t n) {
  size_t len = 0;
  while (len < n && p[len] != '\0') ++len;
  return std::string(p, len);
}

bool printable_code(const std::string& s) {
  if (s.empty()) return false;
  for (unsigned char c : s)
    if (c < 0x21 || c > 0x7E) return false;
  return true;
}

void damage(DumpResult* r, size_t at, const std::string& why) {
  if (r->damaged_at < 0) {
    r->damaged_at = static_cast<long>(at);
    r->reason = why;
  }
}

bool tail_ok(size_t size, size_t first, size_t unit, DumpResult* r, const char* what) {
  // Also keeps the unsigned subtraction below from wrapping.
  if (size <= first) return true;
  size_t rest = (size - first) % unit;
  if (rest == 0) return true;
  damage(r, size - rest, dump_fmt("最后一条%s不完整：只有 %u 字节，应为 %u 字节", what,
                                  static_cast<unsigned>(rest), static_cast<unsigned>(unit)));
  return false;
}

void records_shown(size_t size, size_t end, size_t first, size_t unit, const DumpOptions& o,
                   DumpResult* r, const char* what) {
  // With first 10, unit 40, size 135 and end 50, whole is 130: two zero records are noted, then
  // tail_ok reports 5 stray bytes at 130.
  const size_t whole = size <= first ? size : first + (size - first) / unit * unit;
  if (whole > end && !o.csv)
    r->text += dump_fmt("（其后 %u 条%s全为零：断电时未写完的追加，读取时忽略）\n",
                        static_cast<unsigned>((whole - end) / unit), what);
  tail_ok(size, first, unit, r, what);
}

}  // namespace vx
