/*
 * Turns the raw bytes of a user's file into a table of text fields and offers strict readers for
 * the dates, codes and numbers in them. Bytes are first classified and, for UTF-16, converted;
 * read_table then cuts lines, picks one delimiter for the whole text, splits the fields and sets
 * title and footer lines aside. Row numbers in the file travel with the rows, so later messages
 * can name the right line. The cell readers take a whole cell or refuse it, and report through a
 * status or a bool, leaving the parsed value unset on failure. The functions share no mutable
 * state.
 */
#include "host/csv_text.h"

#include <cerrno>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "frame/civil.h"
#include "frame/text.h"
#include "host/messages.h"

namespace th {

bool read_text_file(const std::string& path, std::string* bytes, std::string* error) {
  bytes->clear();
  errno = 0;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    *error = say(errno == ENOENT ? msg::kFileMissing : msg::kCannotOpen, path.c_str());
    return false;
  }
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes->append(buf, n);
  // The error flag has to be read before fclose ends the stream. An empty file is a success with
  // no bytes, while after a failed read the bytes got so far remain in the buffer.
  bool ok = !std::ferror(f);
  std::fclose(f);
  if (!ok) *error = say(msg::kCannotRead, path.c_str());
  return ok;
}

TextKind text_kind(const std::string& b) {
  // This test must come before the control-byte scan, because ASCII characters in UTF-16 carry
  // zero bytes and would make the text count as binary.
  if (b.compare(0, 2, "\xFF\xFE") == 0 || b.compare(0, 2, "\xFE\xFF") == 0) return TextKind::kUtf16;
  if (b.compare(0, 4, "PK\x03\x04") == 0) {
    // An Office Open XML workbook names its members in the archive's first entries.
    return b.find("xl/") != std::string::npos || b.find("[Content_Types].xml") != std::string::npos
               ? TextKind::kWorkbook
               : TextKind::kZip;
  }
  if (b.compare(0, 8, std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) == 0) return TextKind::kWorkbook;
  // Text has no zero bytes and no control bytes but tab, CR, LF, form feed
  // and the Ctrl-Z some old programs end a file with.
  for (unsigned char c : b)
    if (c < 0x20 && c != '\t' && c != '\r' && c != '\n' && c != '\f' && c != 0x1A) return TextKind::kBinary;
  return TextKind::kText;
}

namespace {

// Encodes one code point in one to four bytes, the lead byte telling the length and each further
// byte carrying six bits: U+4E2D becomes E4 B8 AD. The caller must have replaced surrogates
// already, as they are not checked here.
void append_utf8(uint32_t cp, std::string* out) {
  if (cp < 0x80) {
    *out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out += static_cast<char>(0xC0 | (cp >> 6));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out += static_cast<char>(0xE0 | (cp >> 12));
    *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (cp >> 18));
    *out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::string utf16_to_utf8(const std::string& b) {
  const bool big = b.compare(0, 2, "\xFE\xFF") == 0;
  // Reads two bytes, so callers must make sure that i + 1 is inside the text.
  auto unit = [&](size_t i) {
    unsigned char x = static_cast<unsigned char>(b[i]), y = static_cast<unsigned char>(b[i + 1]);
    return static_cast<uint32_t>(big ? (x << 8) | y : (y << 8) | x);
  };
  std::string out = "\xEF\xBB\xBF";
  // Starts behind the two-byte mark; an odd byte at the end is dropped.
  for (size_t i = 2; i + 1 < b.size(); i += 2) {
    uint32_t u = unit(i);
    if (u >= 0xD800 && u < 0xDC00 && i + 3 < b.size() && unit(i + 2) >= 0xDC00 && unit(i + 2) < 0xE000) {
      // Each half of a pair gives ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      // The extra step of i then passes over the second half.
      u = 0x10000 + ((u - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
      i += 2;
    } else if (u >= 0xD800 && u < 0xE000) {
      // Only this one unit is replaced; the next is read afresh, so a valid character after a lone
      // surrogate is kept.
      u = 0xFFFD;
    }
    append_utf8(u, &out);
  }
  return out;
}

std::string not_text_advice(TextKind kind, const std::string& path) {
  switch (kind) {
    case TextKind::kWorkbook: return say(msg::kWorkbookFile, path.c_str());
    case TextKind::kZip: return say(msg::kZipFile, path.c_str());
    default: return say(msg::kBinaryFile, path.c_str());
  }
}

std::vector<std::string> text_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  // Blank lines are kept, so index k is file line k + 1, which read_table relies on. A final LF
  // does not add an empty line after it.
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

std::vector<std::string> split_csv_line(const std::string& line, char delimiter) {
  std::vector<std::string> out;
  size_t i = 0;
  while (true) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    std::string field;
    if (i < line.size() && line[i] == '"') {
      ++i;
      // Inside quotes a doubled quote gives one and a single quote ends the field: "a""b" is read
      // as a"b. Without a closing quote the field runs to the end of the line.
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
      // Whatever follows the closing quote up to the delimiter belongs to it.
      size_t comma = line.find(delimiter, i);
      field += trimmed(line.substr(i, comma == std::string::npos ? std::string::npos : comma - i));
      i = comma;
    } else {
      size_t comma = line.find(delimiter, i);
      field = trimmed(line.substr(i, comma == std::string::npos ? std::string::npos : comma - i));
      i = comma;
    }
    out.push_back(field);
    // The end is tested only after a field is stored, so an empty line gives one empty field and
    // "a," gives two, the second empty.
    if (i == std::string::npos) break;
    ++i;  // past the delimiter
  }
  return out;
}

namespace {

// Delimiters outside double quotes in a line.
size_t count_outside_quotes(const std::string& line, char d) {
  // A doubled quote flips the state twice and so leaves it unchanged, which lets this simple
  // toggle agree with quoted fields that hold "".
  size_t n = 0;
  bool quoted = false;
  for (char c : line) {
    if (c == '"') quoted = !quoted;
    else if (c == d && !quoted) ++n;
  }
  return n;
}

// Tests the part before the first space. An impossible day such as 2024-02-30 still counts as a
// date, so read_table keeps that row for a later refusal instead of setting it aside as a title or
// footer.
bool begins_with_date(const std::string& field) {
  int64_t t;
  bool clock;
  std::string first = field.substr(0, field.find(' '));
  return parse_date_time(first, &t, &clock) != DateStatus::kUnreadable;
}

}  // namespace

char detect_delimiter(const std::vector<std::string>& lines) {
  const char kCandidates[] = {',', '\t', ';'};
  size_t best_lines = 0;
  char best = ',';
  // Scores a candidate by how many of the first 20 non-blank lines hold it, not by how often it
  // occurs, so one line full of semicolons cannot outweigh several lines with a comma. Only a
  // strictly higher score replaces the best, so ties go to the earlier candidate.
  for (char d : kCandidates) {
    size_t holding = 0, looked = 0;
    for (size_t k = 0; k < lines.size() && looked < 20; ++k) {
      if (blank_line(lines[k])) continue;
      ++looked;
      if (count_outside_quotes(lines[k], d) > 0) ++holding;
    }
    if (holding > best_lines) {
      best_lines = holding;
      best = d;
    }
  }
  return best;
}

TextTable read_table(const std::string& text, const std::string& path) {
  TextTable t;
  std::vector<std::string> lines = text_lines(text);
  t.delimiter = detect_delimiter(lines);
  for (size_t k = 0; k < lines.size(); ++k) {
    if (blank_line(lines[k])) continue;
    t.rows.push_back(split_csv_line(lines[k], t.delimiter));
    // Blank lines are skipped, so a row's index and its file line drift apart; the 1-based line
    // number is stored beside each row.
    t.lines.push_back(static_cast<int>(k) + 1);
  }
  // The width: the field count most rows have (the wider on a tie).
  std::map<size_t, size_t> counts;
  for (const auto& r : t.rows) ++counts[r.size()];
  size_t width = 0, most = 0;
  // The map runs from narrow to wide, so >= lets the wider count win: three rows of one field and
  // three of seven give a width of 7.
  for (const auto& [n, c] : counts)
    if (c >= most) most = c, width = n;
  // With a width of 1 nothing is set aside, since a title could not be told from data in a table
  // of one column.
  auto aside = [&](size_t i) { return width > 1 && t.rows[i].size() == 1 && !begins_with_date(t.rows[i][0]); };
  size_t first = 0, end = t.rows.size();
  while (first < end && aside(first)) ++first;
  while (end > first && aside(end - 1)) --end;
  auto note = [&](size_t i, const Msg& m) {
    // Quotes the line as it stood in the file, not its split and trimmed field. The notes are made
    // before the erasing below, while the row indexes still hold.
    std::string line = lines[static_cast<size_t>(t.lines[i] - 1)];
    t.notes.push_back(at_line(path, t.lines[i]) + say(m, line.c_str()));
  };
  for (size_t i = 0; i < first; ++i) note(i, msg::kTitleSkipped);
  for (size_t i = end; i < t.rows.size(); ++i) note(i, msg::kFooterSkipped);
  // The tail goes first: erasing the front would shift the rows and make end point at the wrong
  // one. Rows and lines are cut alike to stay parallel.
  t.rows.erase(t.rows.begin() + static_cast<long>(end), t.rows.end());
  t.lines.erase(t.lines.begin() + static_cast<long>(end), t.lines.end());
  t.rows.erase(t.rows.begin(), t.rows.begin() + static_cast<long>(first));
  t.lines.erase(t.lines.begin(), t.lines.begin() + static_cast<long>(first));
  return t;
}

void resolve_index_column(TextTable* table, const char* date_name) {
  std::vector<std::vector<std::string>>& rows = table->rows;
  // pandas names an unnamed column "Unnamed: 0" when it reads a file back.
  if (rows.size() < 2 || rows[0].size() < 2 || !(rows[0][0].empty() || rows[0][0].rfind("Unnamed: ", 0) == 0))
    return;
  // Both flags can stay true, since 20240102 reads as a date and as a whole number. Dates are
  // tested first below, so such a column is named and kept, not dropped as row numbers.
  bool dates = true, numbers = true;
  for (size_t i = 1; i < rows.size(); ++i) {
    const std::string& v = rows[i][0];
    int64_t t;
    bool clock;
    long long n;
    if (parse_date_time(v, &t, &clock) != DateStatus::kOk) dates = false;
    if (!parse_int(v, &n)) numbers = false;
  }
  if (dates) {
    rows[0][0] = date_name;
  } else if (numbers) {
    for (auto& r : rows)
      if (!r.empty()) r.erase(r.begin());
  }
}

void split_code_form(const std::string& written, std::string* prefix, std::string* bare) {
  // Works on a copy so that the Excel wrapper can be taken off first; every form below then
  // applies to the wrapped code too. ="600519" has 9 characters, of which the 6 from index 2 are
  // kept.
  std::string text = written;
  // Excel's text formula ="600519", kept as written by a CSV export.
  if (text.size() > 3 && text.compare(0, 2, "=\"") == 0 && text.back() == '"') text = text.substr(2, text.size() - 3);
  const size_t n = text.size();
  // A charting program's watch list: the market digit (1 Shanghai, 0
  // Shenzhen) before the six digits.
  if (n == 7 && text.find_first_not_of("0123456789") == std::string::npos && (text[0] == '0' || text[0] == '1')) {
    *prefix = text[0] == '1' ? "SH" : "SZ";
    *bare = text.substr(1);
    return;
  }
  // The exchanges' own suffixes: 600519.XSHG, 000001.XSHE.
  if (n > 5 && same_name(text.substr(n - 5), ".XSHG")) {
    *prefix = "SH";
    *bare = text.substr(0, n - 5);
    return;
  }
  if (n > 5 && same_name(text.substr(n - 5), ".XSHE")) {
    *prefix = "SZ";
    *bare = text.substr(0, n - 5);
    return;
  }
  for (const char* p : {"SH", "SZ", "HK", "B$"}) {
    // The dotted form must be tried before the plain prefix, which would also match sh.600000 and
    // leave the dot in the bare code.
    if (n > 3 && same_name(text.substr(0, 2), p) && text[2] == '.') {  // sh.600000
      *prefix = p;
      *bare = text.substr(3);
      return;
    }
    if (n > 2 && same_name(text.substr(0, 2), p)) {
      *prefix = p;
      *bare = text.substr(2);
      return;
    }
    if (n > 3 && text[n - 3] == '.' && same_name(text.substr(n - 2), p)) {
      *prefix = p;
      *bare = text.substr(0, n - 3);
      return;
    }
  }
  // No known market was found, so the prefix is emptied, not left as the caller had it, and the
  // text less any Excel wrapper becomes the code.
  prefix->clear();
  *bare = text;
}

bool lost_leading_zeros(const std::string& bare) {
  return !bare.empty() && bare.size() < 5 && bare.find_first_not_of("0123456789") == std::string::npos;
}

bool same_name(const std::string& a, const std::string& b) { return vx::same_folded(a, b); }

int find_column(const std::vector<std::string>& header, const std::vector<const char*>& names) {
  // The header's order decides, not that of names: when two columns match, the leftmost wins.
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
  // On failure *out is untouched but *i may already have moved, so callers give up instead of
  // trying another form from there.
  if (n < min_digits) return false;
  *out = v;
  return true;
}

// HH:MM, HH:MM:SS or HHMM from s[*i] to the end of s.
DateStatus clock_from(const std::string& s, size_t i, int64_t* seconds) {
  int h = 0, mi = 0, sec = 0;
  // Exactly four characters left, all digits, are HHMM: 0931 gives 9 and 31. A time with a colon
  // may have a one-digit hour, as in 9:31.
  if (s.size() - i == 4 && s.find_first_not_of("0123456789", i) == std::string::npos) {
    digits(s, &i, 2, 2, &h);
    digits(s, &i, 2, 2, &mi);
  } else if (!digits(s, &i, 1, 2, &h) || i >= s.size() || s[i] != ':') {
    return DateStatus::kUnreadable;
  } else {
    ++i;
    if (!digits(s, &i, 2, 2, &mi)) return DateStatus::kUnreadable;
  }
  if (i < s.size() && s[i] == ':') {
    ++i;
    if (!digits(s, &i, 2, 2, &sec)) return DateStatus::kUnreadable;
  }
  // Anything left over makes the time unreadable, so 09:31:00x is refused, not cut short.
  if (i != s.size()) return DateStatus::kUnreadable;
  if (!vx::is_clock_time(h, mi, sec)) return DateStatus::kImpossible;
  *seconds = h * 3600 + mi * 60 + sec;
  return DateStatus::kOk;
}

// The exchanges' clock: Beijing time, UTC+8.
constexpr int64_t kExchangeOffset = 8 * 3600;
// Cannot collide with a real zone, because without_zone accepts hours only up to 14.
constexpr int64_t kNoOffset = INT64_MIN;

// A clock time with its zone taken off: +08:00, +0800, +08 or -05:00 after
// it (a pandas timestamp with its zone), or Z for UTC; *offset becomes the
// zone's offset in seconds (kNoOffset for a zone that cannot be read), and
// stays as it was without one. Fractions of a second before it are dropped.
std::string without_zone(const std::string& clock, int64_t* offset) {
  std::string c = clock;
  if (!c.empty() && (c.back() == 'Z' || c.back() == 'z')) {
    c.pop_back();
    *offset = 0;
  } else {
    size_t sign = c.find_last_of("+-");
    if (sign != std::string::npos && sign > 0) {
      std::string zone = c.substr(sign + 1);
      c = c.substr(0, sign);
      // Taking the colon out lets +08:00 and +0800 share the checks below, which accept two or
      // four digits. They also make sure that std::stoi gets nothing but digits.
      if (zone.size() == 5 && zone[2] == ':') zone.erase(2, 1);
      if (zone.find_first_not_of("0123456789") != std::string::npos || (zone.size() != 2 && zone.size() != 4)) {
        *offset = kNoOffset;
        return c;
      }
      int64_t h = std::stoi(zone.substr(0, 2)), m = zone.size() == 4 ? std::stoi(zone.substr(2)) : 0;
      if (h > 14 || m > 59) {
        *offset = kNoOffset;
        return c;
      }
      *offset = (clock[sign] == '-' ? -1 : 1) * (h * 3600 + m * 60);
    } else {
      return c;
    }
  }
  // Drops a fraction only when digits alone follow the dot: 09:31:00.000 becomes 09:31:00, while a
  // bare trailing dot stays and clock_from refuses it.
  size_t dot = c.find('.');
  if (dot != std::string::npos && dot + 1 < c.size() && c.find_first_not_of("0123456789", dot + 1) == std::string::npos)
    c = c.substr(0, dot);
  return c;
}

}  // namespace

DateStatus parse_date_time(const std::string& text, int64_t* seconds, bool* has_clock) {
  const std::string& s = text;
  size_t i = 0;
  int y = 0, m = 0, d = 0;
  // A search that finds no other character returns npos, which also passes >= 8, so both 20240102
  // and "20240102 0931" take this branch. A longer run of digits does not.
  if (s.size() >= 8 && s.find_first_not_of("0123456789") >= 8 &&
      (s.size() == 8 || s[8] == ' ' || s[8] == 'T')) {
    // YYYYMMDD
    digits(s, &i, 4, 4, &y);
    digits(s, &i, 2, 2, &m);
    digits(s, &i, 2, 2, &d);
  } else {
    if (!digits(s, &i, 4, 4, &y) || i >= s.size() || (s[i] != '-' && s[i] != '/'))
      return DateStatus::kUnreadable;
    // The first separator must be repeated, so 2024-01/02 is unreadable.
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
    int64_t offset = kExchangeOffset;
    // The date part is put back in front of the cleaned clock text so that index i still marks
    // where the clock begins.
    const std::string time = s.substr(0, i) + without_zone(s.substr(i), &offset);
    if (offset == kNoOffset) return DateStatus::kUnreadable;
    DateStatus st = clock_from(time, i, &clock);
    if (st != DateStatus::kOk) return st;
    // A time written in another offset, as the exchange's clock shows it.
    clock += kExchangeOffset - offset;
    *has_clock = true;
  }
  if (!vx::is_civil_date(y, m, d)) return DateStatus::kImpossible;
  // The shifted clock may be negative or pass 86400 and so move the day: 2024-01-02 20:31-05:00
  // gives 73860 + 28800 + 18000 = 120660 seconds, which is 09:31 on January 3. The range check
  // therefore follows the sum.
  int64_t t = vx::days_from_civil(y, m, d) * 86400 + clock;
  if (t < INT32_MIN || t > INT32_MAX) return DateStatus::kOutOfRange;
  *seconds = t;
  return DateStatus::kOk;
}

DateStatus parse_clock(const std::string& text, int64_t* seconds) { return clock_from(text, 0, seconds); }

const std::vector<const char*>& date_column_names() {
  static const std::vector<const char*> kNames = {"date", "datetime", "trade_date", "日期", "交易日期", "日期时间"};
  return kNames;
}

const std::vector<const char*>& clock_column_names() {
  static const std::vector<const char*> kNames = {"time", "时间"};
  return kNames;
}

DateStatus parse_row_time(const std::string& date, const std::string* clock, int64_t* seconds,
                          bool* has_clock, std::string* when) {
  *when = date;
  DateStatus st = parse_date_time(date, seconds, has_clock);
  if (st != DateStatus::kOk || !clock) return st;
  *when += " " + *clock;
  int64_t secs = 0;
  // The clock cell is checked alone first, and its seconds are not used; the joined text is then
  // parsed as a whole. As parse_clock takes no zone or fraction, a separate clock cell cannot have
  // one, and a date cell that already holds a clock is refused.
  st = *has_clock ? DateStatus::kUnreadable : parse_clock(*clock, &secs);
  return st == DateStatus::kOk ? parse_date_time(*when, seconds, has_clock) : st;
}

std::string date_problem(const std::string& text, DateStatus status) {
  switch (status) {
    case DateStatus::kImpossible: return say(msg::kNoSuchDay, text.c_str());
    case DateStatus::kOutOfRange: return say(msg::kDateOutOfRange, text.c_str());
    // An unreadable text, and kOk if it is ever passed, get the general message after the switch.
    case DateStatus::kUnreadable:
    case DateStatus::kOk:
      break;
  }
  return say(msg::kUnreadableDate, text.c_str());
}

bool empty_cell(const std::string& text) {
  if (text.empty()) return true;
  for (const char* none : {"nan", "na", "n/a", "-"})
    if (same_name(text, none)) return true;
  return false;
}

const std::vector<const char*>& code_column_names() {
  static const std::vector<const char*> kNames = {"股票代码", "代码", "证券代码", "code", "symbol", "ts_code"};
  return kNames;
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
  // Both tests count: 1e39 is finite as a double but becomes infinite as a float.
  if (!std::isfinite(v) || !std::isfinite(f)) return false;
  *out = f;
  return true;
}

bool parse_int(const std::string& text, long long* out) {
  if (text.empty() || text.find_first_not_of("+-0123456789") != std::string::npos) return false;
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(text.c_str(), &end, 10);
  // The character filter lets through signs in odd places, and the end test catches them: 5-3
  // stops at the minus sign. The explicit bounds keep the result to 32 bits whatever the width of
  // long long.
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
    // A stray continuation byte has no valid length, and the lead bytes C0 and C1 could only begin
    // overlong forms of ASCII, so both rule out UTF-8.
    if (more < 0 || (more == 1 && c < 0xC2)) return false;
    // A character cut off by the end of the text is refused here, which also keeps the loop below
    // inside the string.
    if (more > 0 && i + more >= text.size()) return false;
    for (int k = 1; k <= more; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    if (more) beyond_ascii = true;
    i += 1 + more;
  }
  // Plain ASCII gives false unless a byte order mark is present; the mark is enough by itself.
  return beyond_ascii || text.compare(0, 3, "\xEF\xBB\xBF") == 0;
}

}  // namespace th
