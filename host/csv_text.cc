#include "host/csv_text.h"

#include <cerrno>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "frame/civil.h"

namespace th {

bool read_text_file(const std::string& path, std::string* bytes, std::string* error) {
  bytes->clear();
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    *error = path + ": cannot open the file";
    return false;
  }
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes->append(buf, n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  if (!ok) *error = path + ": cannot read the file";
  return ok;
}

std::vector<std::string> text_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    size_t stop = end > pos && text[end - 1] == '\r' ? end - 1 : end;
    lines.push_back(text.substr(pos, stop - pos));
    pos = end + 1;
  }
  return lines;
}

bool blank_line(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

namespace {

std::string trimmed(const std::string& s) {
  size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

}  // namespace

std::vector<std::string> split_csv_line(const std::string& line) {
  std::vector<std::string> out;
  size_t i = 0;
  while (true) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    std::string field;
    if (i < line.size() && line[i] == '"') {
      ++i;
      while (i < line.size()) {
        if (line[i] == '"') {
          if (i + 1 < line.size() && line[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += line[i++];
      }
      // Whatever follows the closing quote up to the comma belongs to it.
      size_t comma = line.find(',', i);
      field += trimmed(line.substr(i, comma == std::string::npos ? std::string::npos : comma - i));
      i = comma;
    } else {
      size_t comma = line.find(',', i);
      field = trimmed(line.substr(i, comma == std::string::npos ? std::string::npos : comma - i));
      i = comma;
    }
    out.push_back(field);
    if (i == std::string::npos) break;
    ++i;  // past the comma
  }
  return out;
}

bool same_name(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

int find_column(const std::vector<std::string>& header, const std::vector<const char*>& names) {
  for (size_t i = 0; i < header.size(); ++i)
    for (const char* n : names)
      if (same_name(header[i], n)) return static_cast<int>(i);
  return -1;
}

std::string at_line(const std::string& path, int line) { return path + ":" + std::to_string(line) + ": "; }

namespace {

// Reads 1 to max_digits digits at s[*i]; false when there is none.
bool digits(const std::string& s, size_t* i, int min_digits, int max_digits, int* out) {
  int n = 0, v = 0;
  while (*i < s.size() && n < max_digits && s[*i] >= '0' && s[*i] <= '9') {
    v = v * 10 + (s[*i] - '0');
    ++*i;
    ++n;
  }
  if (n < min_digits) return false;
  *out = v;
  return true;
}

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : kDays[m - 1];
}

// HH:MM or HH:MM:SS from s[*i] to the end of s.
DateStatus clock_from(const std::string& s, size_t i, int64_t* seconds) {
  int h, mi, sec = 0;
  if (!digits(s, &i, 1, 2, &h) || i >= s.size() || s[i] != ':') return DateStatus::kUnreadable;
  ++i;
  if (!digits(s, &i, 2, 2, &mi)) return DateStatus::kUnreadable;
  if (i < s.size() && s[i] == ':') {
    ++i;
    if (!digits(s, &i, 2, 2, &sec)) return DateStatus::kUnreadable;
  }
  if (i != s.size()) return DateStatus::kUnreadable;
  if (h > 23 || mi > 59 || sec > 59) return DateStatus::kImpossible;
  *seconds = h * 3600 + mi * 60 + sec;
  return DateStatus::kOk;
}

}  // namespace

DateStatus parse_date_time(const std::string& text, int64_t* seconds, bool* has_clock) {
  const std::string& s = text;
  size_t i = 0;
  int y = 0, m = 0, d = 0;
  if (s.size() >= 8 && s.find_first_not_of("0123456789") >= 8 &&
      (s.size() == 8 || s[8] == ' ' || s[8] == 'T')) {
    // YYYYMMDD
    digits(s, &i, 4, 4, &y);
    digits(s, &i, 2, 2, &m);
    digits(s, &i, 2, 2, &d);
  } else {
    if (!digits(s, &i, 4, 4, &y) || i >= s.size() || (s[i] != '-' && s[i] != '/'))
      return DateStatus::kUnreadable;
    char sep = s[i++];
    if (!digits(s, &i, 1, 2, &m) || i >= s.size() || s[i] != sep) return DateStatus::kUnreadable;
    ++i;
    if (!digits(s, &i, 1, 2, &d)) return DateStatus::kUnreadable;
  }
  int64_t clock = 0;
  *has_clock = false;
  if (i < s.size()) {
    if (s[i] != ' ' && s[i] != 'T') return DateStatus::kUnreadable;
    while (i < s.size() && s[i] == ' ') ++i;
    if (i < s.size() && s[i] == 'T') ++i;
    DateStatus st = clock_from(s, i, &clock);
    if (st != DateStatus::kOk) return st;
    *has_clock = true;
  }
  if (m < 1 || m > 12 || d < 1 || d > days_in_month(y, m)) return DateStatus::kImpossible;
  int64_t t = vx::days_from_civil(y, m, d) * 86400 + clock;
  if (t < INT32_MIN || t > INT32_MAX) return DateStatus::kOutOfRange;
  *seconds = t;
  return DateStatus::kOk;
}

DateStatus parse_clock(const std::string& text, int64_t* seconds) { return clock_from(text, 0, seconds); }

std::string date_problem(const std::string& text, DateStatus status) {
  switch (status) {
    case DateStatus::kImpossible:
      return "'" + text + "' is no such day or time of day";
    case DateStatus::kOutOfRange:
      return "'" + text + "' lies outside the host's times (1901-12-13 20:45:52 to 2038-01-19 03:14:07)";
    case DateStatus::kUnreadable:
    case DateStatus::kOk:
      break;
  }
  return "cannot read the date '" + text +
         "' (accepted: YYYY-MM-DD, YYYY/MM/DD or YYYYMMDD, optionally followed by HH:MM or HH:MM:SS)";
}

bool parse_finite_float(const std::string& text, float* out) {
  if (text.empty() || text[0] == ' ' || text[0] == '\t') return false;
  // Only plain decimal notation: no "inf", "nan" or hexadecimal forms.
  if (text.find_first_not_of("0123456789+-.eE") != std::string::npos) return false;
  char* end = nullptr;
  errno = 0;
  double v = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0') return false;
  float f = static_cast<float>(v);
  if (!std::isfinite(v) || !std::isfinite(f)) return false;
  *out = f;
  return true;
}

bool parse_int(const std::string& text, long long* out) {
  if (text.empty() || text.find_first_not_of("+-0123456789") != std::string::npos) return false;
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(text.c_str(), &end, 10);
  if (*end != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
  *out = v;
  return true;
}

bool looks_utf8(const std::string& text) {
  bool beyond_ascii = false;
  size_t i = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    int more = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (more < 0 || (more == 1 && c < 0xC2)) return false;
    if (more > 0 && i + more >= text.size()) return false;
    for (int k = 1; k <= more; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    if (more) beyond_ascii = true;
    i += 1 + more;
  }
  return beyond_ascii || text.compare(0, 3, "\xEF\xBB\xBF") == 0;
}

}  // namespace th
