// The texts of the CSV files the command-line host reads (bar files and the
// files it imports): lines and fields, dates in the forms traders' tools
// write them, and numbers that must be finite. Texts are GBK here; the
// caller converts a UTF-8 file before it is parsed. Plain code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace th {

// Reads the whole file. False, with "PATH: cannot open the file", when it
// cannot be read.
bool read_text_file(const std::string& path, std::string* bytes, std::string* error);

// The lines of a text: a UTF-8 byte order mark at the start is dropped, and
// lines end at LF with a CR before it dropped.
std::vector<std::string> text_lines(const std::string& text);

// True when the line holds nothing but spaces and tabs.
bool blank_line(const std::string& line);

// The fields of one CSV line, split at commas, spaces and tabs around each
// field dropped. A field in double quotes may hold commas, and "" inside it
// stands for one quote.
std::vector<std::string> split_csv_line(const std::string& line);

// ASCII letters compared without case; every other byte exactly.
bool same_name(const std::string& a, const std::string& b);

// The index of the first header field that is one of names (compared as
// same_name does), or -1.
int find_column(const std::vector<std::string>& header, const std::vector<const char*>& names);

// "PATH:LINE: ", the start of every message about a line of a file.
std::string at_line(const std::string& path, int line);

enum class DateStatus {
  kOk,
  kUnreadable,  // none of the accepted forms
  kImpossible,  // a form, but no such day or clock time (2024-02-30, 25:00)
  kOutOfRange,  // outside the host's 32-bit times (1901-12-13 to 2038-01-19)
};

// Accepted forms: YYYY-MM-DD, YYYY/MM/DD (month and day may have one digit)
// or YYYYMMDD, optionally followed by a space (or T) and HH:MM or HH:MM:SS.
// The result is the host's bar time: the calendar fields taken as seconds
// since 1970, with no time zone (a date alone is a whole day).
DateStatus parse_date_time(const std::string& text, int64_t* seconds, bool* has_clock);

// A clock time alone, HH:MM or HH:MM:SS, as seconds into the day.
DateStatus parse_clock(const std::string& text, int64_t* seconds);

// Why a date text was refused, for a message; an unreadable one lists the
// accepted forms.
std::string date_problem(const std::string& text, DateStatus status);

// A decimal number that is finite as a float (no trailing characters, no
// infinity, nothing beyond the float range). False for anything else,
// including an empty text.
bool parse_finite_float(const std::string& text, float* out);

// A whole decimal number that fits in 32 bits.
bool parse_int(const std::string& text, long long* out);

// True when the text is UTF-8 and holds at least one character beyond
// ASCII (so it cannot be taken for GBK as it stands).
bool looks_utf8(const std::string& text);

}  // namespace th
