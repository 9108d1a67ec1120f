// The dragon-tiger interface's answer read as text in the host's code page
// (GBK): markers, separators, fields, numbers and the entries made of them;
// and the request it is asked with. Searching and splitting step over whole
// GBK characters, so a separator never matches the second byte of a
// double-byte character.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qm {

// Markers of the answer (in GBK, as the decoded body is).
extern const char kPageCountStart[];
extern const char kPageCountEnd[];
extern const char kRecordsStart[];
extern const char kRecordsEnd[];
extern const char kRateStart[];
extern const char kRateEnd[];
extern const char kRecordSeparator[];
extern const char kFieldSeparator[];

constexpr int kMinFields = 44;
constexpr int kCodeField = 1;
constexpr int kAmountField = 6;
constexpr int kRateField = 44;

// Byte length of the GBK character at text[i] (1 or 2).
size_t gbk_char_length(std::string_view text, size_t i);
// First occurrence of needle at a character boundary at or after from
// (itself a boundary); npos when there is none. An empty needle is not found.
size_t gbk_find(std::string_view text, std::string_view needle, size_t from = 0);

// The text after the first start marker up to the first end marker after
// it; empty when either is missing.
std::string ExtractBetween(std::string_view text, std::string_view start, std::string_view end);

// Pieces between separators: an empty piece between two separators counts,
// an empty piece after the last separator does not, an empty text gives
// none.
std::vector<std::string_view> split_pieces(std::string_view text, std::string_view sep);

// The leading decimal number of a text (full-width digits read as ASCII
// ones), 0 when it does not start with one.
double read_number(std::string_view text);
// The same, as a whole number (truncated toward zero, kept in int range).
int read_int(std::string_view text);

// Rounded to two places, half away from zero.
double round2(double x);
// Up to 13 significant digits, as "%.13g" writes them: 1234.57, 0.5, -12.3.
std::string number_text(double x);

// The entry of one record: field 1, the scaled field 6 and the success rate
// of field 44, joined by spaces; false when the record has fewer than 44
// fields.
bool make_entry(std::string_view record, std::string* entry);
// The entries of one page's text, in record order, appended to out.
void parse_page(std::string_view text, std::vector<std::string>* out);
// The page count of a probe's text (0 when none can be read).
int page_count_of(std::string_view text);

// Path and query of the request for a date and page: the path begins with
// two slashes; empty values stay as "key=". The token is percent-encoded
// so a configured value cannot add keys of its own.
std::string request_target(const std::string& token, const std::string& date, int page);

// "host" or "host:port" of the data_interface_host setting; false when it
// names no usable host (empty, bad port, spaces or other characters that
// cannot be in a host name).
bool parse_host_setting(std::string_view text, std::string* host, int* port);

}  // namespace qm
