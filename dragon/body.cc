/*
 * Turns the text of an answer into list entries, and builds the request and the host setting
 * needed to ask for it. For a page, parse_page cuts out the block of records with ExtractBetween,
 * splits it with split_pieces and hands each record to make_entry, which splits it again into
 * fields and joins three of them. Searches in the answer go through gbk_find, so they agree on
 * where a character starts. No state is kept between calls, and unreadable input comes back as an
 * empty string, zero or false.
 */
#include "dragon/body.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace qm {

const char kPageCountStart[] = "TotalPage\":";
const char kPageCountEnd[] = ",\"ConsumeMSecond\"";
// The start marker takes in the opening quote of the first record and the end marker the closing
// quote of the last, so what lies between is records joined by the separator alone. An empty Data
// array has no such quote and gives no records.
const char kRecordsStart[] = "JGJMMoney,DP\",\"Data\":[\"";
const char kRecordsEnd[] = "\"]}]}";
// Compared byte for byte with GBK text, so it matches only if the compiler stores this literal in
// GBK.
const char kRateStart[] = "成功率";
const char kRateEnd[] = "%";
const char kRecordSeparator[] = "\",\"";
const char kFieldSeparator[] = "|";

// The caller must pass i below text.size(). A lead byte at the very end counts as one byte, so a
// step never runs past the text.
size_t gbk_char_length(std::string_view text, size_t i) {
  unsigned char c = static_cast<unsigned char>(text[i]);
  if (c >= 0x81 && c <= 0xFE && i + 1 < text.size()) return 2;
  return 1;
}

// Stepping by whole characters matters most for the field separator: "|" is 0x7C, which can also
// be the second byte of a GBK character.
size_t gbk_find(std::string_view text, std::string_view needle, size_t from) {
  if (needle.empty()) return std::string_view::npos;
  for (size_t i = from; i < text.size(); i += gbk_char_length(text, i)) {
    if (text.size() - i < needle.size()) break;
    if (text[i] == needle[0] && text.compare(i, needle.size(), needle) == 0) return i;
  }
  return std::string_view::npos;
}

// An empty result can also mean that the markers stand side by side. "成功率45%" with the rate
// markers gives "45".
std::string ExtractBetween(std::string_view text, std::string_view start, std::string_view end) {
  size_t at = gbk_find(text, start);
  if (at == std::string_view::npos) return std::string();
  std::string_view rest = text.substr(at + start.size());
  size_t stop = gbk_find(rest, end);
  if (stop == std::string_view::npos) return std::string();
  return std::string(rest.substr(0, stop));
}

// The pieces are views into text, which must outlive them. "a||b|" gives "a", "" and "b": after
// the last separator, from equals the size and the loop ends.
std::vector<std::string_view> split_pieces(std::string_view text, std::string_view sep) {
  std::vector<std::string_view> pieces;
  size_t from = 0;
  while (from < text.size()) {
    size_t at = gbk_find(text, sep, from);
    if (at == std::string_view::npos) {
      pieces.push_back(text.substr(from));
      break;
    }
    pieces.push_back(text.substr(from, at - from));
    from = at + sep.size();
  }
  return pieces;
}

namespace {

// The ASCII form of the character at text[i] when it is a digit (full-width
// digits are A3 B0 to A3 B9 in GBK), else 0; *len gets its byte length.
char digit_at(std::string_view text, size_t i, size_t* len) {
  char c = text[i];
  if (c >= '0' && c <= '9') {
    *len = 1;
    return c;
  }
  if (static_cast<unsigned char>(c) == 0xA3 && i + 1 < text.size()) {
    unsigned char t = static_cast<unsigned char>(text[i + 1]);
    if (t >= 0xB0 && t <= 0xB9) {
      *len = 2;
      return static_cast<char>('0' + (t - 0xB0));
    }
  }
  // *len is left unset here, so callers may use it only after a nonzero return. A zero digit
  // returns the character '0', which is nonzero.
  return 0;
}

}  // namespace

// Leading spaces are not skipped, so " 5" reads as 0, while "1,234" stops at the comma and reads
// as 1.
double read_number(std::string_view text) {
  // Gather the leading number in ASCII: sign, digits, a fraction, an
  // exponent; then read it without regard to the process's locale.
  std::string ascii;
  size_t i = 0, len = 0;
  // A plus sign is dropped because from_chars does not accept one in front of a number.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') ascii += '-';
    ++i;
  }
  int digits = 0;
  while (i < text.size() && digit_at(text, i, &len)) {
    ascii += digit_at(text, i, &len);
    i += len;
    ++digits;
  }
  if (i < text.size() && text[i] == '.') {
    std::string frac = ".";
    size_t j = i + 1;
    int fdigits = 0;
    while (j < text.size() && digit_at(text, j, &len)) {
      frac += digit_at(text, j, &len);
      j += len;
      ++fdigits;
    }
    // A point counts only with a digit on one side at least: "12." and ".5" are numbers, "." is
    // not.
    if (digits + fdigits > 0) {
      ascii += frac;
      digits += fdigits;
      i = j;
    }
  }
  if (digits == 0) return 0.0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    std::string e = "e";
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) e += text[j++];
    int edigits = 0;
    while (j < text.size() && digit_at(text, j, &len)) {
      e += digit_at(text, j, &len);
      j += len;
      ++edigits;
    }
    // An exponent without digits is left out, so "3e" reads as 3.
    if (edigits > 0) ascii += e;
  }
  double v = 0.0;
  const char* first = ascii.data();
  if (*first == '-') ++first;
  auto res = std::from_chars(first, ascii.data() + ascii.size(), v);
  // Out of range (or anything from_chars refuses) reads as no number.
  if (res.ec != std::errc()) return 0.0;
  return ascii[0] == '-' ? -v : v;
}

// The range is checked before the cast, because converting an out-of-range double to int is
// undefined.
int read_int(std::string_view text) {
  double v = std::trunc(read_number(text));
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(v);
}

double round2(double x) {
  // The small addend lifts products that fall just under a half in binary: 1.005 * 100 gives
  // 100.49999999999999, which would otherwise round to 1.00 and not 1.01.
  double m = std::fabs(x) * 100.0 + 1e-12;
  double whole = std::floor(m);
  double r = (m - whole >= 0.5 ? whole + 1.0 : whole) / 100.0;
  return x < 0 ? -r : r;
}

// From 1e13 upwards the text takes exponent form, such as "1e+13", which read_number can read
// back.
std::string number_text(double x) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, 13);
  if (res.ec != std::errc()) return "0";
  return std::string(buf, res.ptr);
}

// With fields "600290", "2912345" and "成功率45%" the entry is "600290 291.23 45". Without a readable
// rate it ends in a space, which split_pieces later drops, leaving two words. On false, *entry is
// unchanged.
bool make_entry(std::string_view record, std::string* entry) {
  std::vector<std::string_view> fields = split_pieces(record, kFieldSeparator);
  if (static_cast<int>(fields.size()) < kMinFields) return false;
  double scaled = round2(read_number(fields[kAmountField - 1]) / 10000.0);
  std::string rate = ExtractBetween(fields[kRateField - 1], kRateStart, kRateEnd);
  entry->assign(fields[kCodeField - 1]);
  *entry += ' ';
  *entry += number_text(scaled);
  *entry += ' ';
  *entry += rate;
  return true;
}

void parse_page(std::string_view text, std::vector<std::string>* out) {
  // The records are views into this string, so it must stay alive through the loop.
  std::string body = ExtractBetween(text, kRecordsStart, kRecordsEnd);
  std::string entry;
  for (std::string_view record : split_pieces(body, kRecordSeparator))
    if (make_entry(record, &entry)) out->push_back(entry);
}

int page_count_of(std::string_view text) {
  int n = read_int(ExtractBetween(text, kPageCountStart, kPageCountEnd));
  return n > 0 ? n : 0;
}

namespace {

void percent_encode(const std::string& value, std::string* out) {
  static const char kHex[] = "0123456789ABCDEF";
  // The bytes are taken as unsigned so that c >> 4 stays within 0 to 15 for bytes from 0x80 up. An
  // ampersand becomes "%26".
  for (unsigned char c : value) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      *out += static_cast<char>(c);
    } else {
      *out += '%';
      *out += kHex[c >> 4];
      *out += kHex[c & 15];
    }
  }
}

}  // namespace

// The same date is both start and end, so one request covers a single day.
std::string request_target(const std::string& token, const std::string& date, int page) {
  std::string t = "//EM_DataCenter_V3/api/LHBGGDRTJ/GetLHBGGDRTJ?tkn=";
  percent_encode(token, &t);
  t += "&mkt=0&dateNum=&startDateTime=";
  percent_encode(date, &t);
  t += "&endDateTime=";
  percent_encode(date, &t);
  t += "&sortRule=1&sortColumn=&pageNum=" + std::to_string(page) + "&pageSize=200&cfg=lhbggdrtj";
  return t;
}

// On false, *host and *port keep their old values. Without a colon the port is 80.
bool parse_host_setting(std::string_view text, std::string* host, int* port) {
  std::string_view name = text;
  int p = 80;
  size_t colon = text.rfind(':');
  if (colon != std::string_view::npos) {
    std::string_view digits = text.substr(colon + 1);
    // Five digits at most keep p at 99999 or below, so the sum cannot overflow before the range
    // check.
    if (digits.empty() || digits.size() > 5) return false;
    p = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
      p = p * 10 + (c - '0');
    }
    if (p < 1 || p > 65535) return false;
    name = text.substr(0, colon);
  }
  if (name.empty() || name.size() > 253) return false;
  // A colon is not an allowed character, so a text with two of them is refused although only the
  // last was split off.
  for (char c : name) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '.' || c == '_';
    if (!ok) return false;
  }
  host->assign(name);
  *port = p;
  return true;
}

}  // namespace qm
