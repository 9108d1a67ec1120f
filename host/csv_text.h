// The texts of the CSV files the command-line host reads (bar files and the
// files it imports): what kind of file the user gave, lines and fields,
// the table a file holds (its delimiter found, a title line and a footer
// set aside), dates in the forms traders' tools write them, and numbers
// that must be finite. Texts are GBK here; the caller converts a UTF-8 (or
// UTF-16) file before it is parsed. Plain code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace th {

// Reads the whole file. False, with "PATH: the file does not exist" or
// "PATH: cannot open the file" (in the current language), when it cannot be
// read.
bool read_text_file(const std::string& path, std::string* bytes, std::string* error);

// What the bytes of a file the user gives as text are.
enum class TextKind {
  kText,      // GBK or UTF-8 (with or without its byte order mark)
  kUtf16,     // UTF-16 with its byte order mark ("Unicode 文本")
  kWorkbook,  // an Excel workbook: a zip file (.xlsx) or an OLE file (.xls)
  kZip,       // another zip archive
  kBinary,    // anything else that is no text (zero bytes, control bytes)
};
TextKind text_kind(const std::string& bytes);

// A UTF-16 text with its byte order mark (either byte order) as UTF-8 with
// the UTF-8 byte order mark, so it is known for UTF-8 later. An unpaired
// surrogate becomes U+FFFD.
std::string utf16_to_utf8(const std::string& bytes);

// For a file that is not text: why it is refused and what to do instead
// ("这是 Excel 文件，请另存为 CSV ..."), naming the file.
std::string not_text_advice(TextKind kind, const std::string& path);

// The lines of a text: a UTF-8 byte order mark at the start is dropped, and
// lines end at LF with a CR before it dropped.
std::vector<std::string> text_lines(const std::string& text);

// True when the line holds nothing but spaces and tabs.
bool blank_line(const std::string& line);

// The fields of one CSV line, split at the delimiter (a comma unless said),
// spaces and tabs around each field dropped. A field in double quotes may
// hold the delimiter, and "" inside it stands for one quote.
std::vector<std::string> split_csv_line(const std::string& line, char delimiter = ',');

// The delimiter of a text's lines: the comma, tab or semicolon (outside
// double quotes) that the most of its first lines hold; a comma when none
// does or on a tie.
char detect_delimiter(const std::vector<std::string>& lines);

// The table a text holds: its non-blank lines split at the detected
// delimiter. When most lines hold several fields, lines of one field that
// does not begin with a date before the table are a title, and such lines
// after it a footer (such as "数据来源:..."): both are left out, each with a
// note for the user naming its line. Such a line inside the table stays,
// for the reader to refuse.
struct TextTable {
  char delimiter = ',';
  std::vector<std::vector<std::string>> rows;  // each has at least one field
  std::vector<int> lines;                      // the file line of each row
  std::vector<std::string> notes;              // "PATH:LINE: 标题行已跳过: ..."
};
TextTable read_table(const std::string& text, const std::string& path);

// A header whose first name is empty (the index column pandas writes; or
// "Unnamed: 0", as pandas names it when it reads such a file back):
// when every row of the first column holds a date, the column is named
// date_name; when every row holds a whole number (row numbers), the column
// is dropped from the header and every row. Otherwise nothing changes.
// header is rows[0]; data rows are the rest.
void resolve_index_column(TextTable* table, const char* date_name);

// A security code as traders write it, split into its market prefix (upper
// case: SH, SZ, HK or B$; empty when none is given) and the code itself:
// SH600519, sh600519, sh.600519, 600519.SH (any letter case), 600519.XSHG
// and 000001.XSHE (the exchanges' suffixes), 1600519 and 0000001 (a
// charting program's watch list: the market digit, 1 Shanghai, 0 Shenzhen,
// before six digits), any of them inside Excel's ="...", or 600519 alone.
void split_code_form(const std::string& text, std::string* prefix, std::string* bare);

// True for a bare code of fewer than five digits: a code whose leading
// zeros a spreadsheet took off (1 for 000001).
bool lost_leading_zeros(const std::string& bare);

// ASCII letters compared without case, GBK characters and every other byte
// exactly (vx::same_folded).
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
// or YYYYMMDD, optionally followed by a space (or T) and HH:MM, HH:MM:SS or
// HHMM.
// The result is the host's bar time: the calendar fields taken as seconds
// since 1970, with no time zone (a date alone is a whole day).
DateStatus parse_date_time(const std::string& text, int64_t* seconds, bool* has_clock);

// A clock time alone, HH:MM, HH:MM:SS or HHMM (0931), as seconds into the
// day.
DateStatus parse_clock(const std::string& text, int64_t* seconds);

// The header names of a date (or date and time) column, and of a column of
// clock times that goes with a date column; ASCII letters without case.
const std::vector<const char*>& date_column_names();
const std::vector<const char*>& clock_column_names();

// The time of a row: its date text, joined to the text of a separate clock
// column when there is one (clock not null; the date must then be a date
// alone). *when is the time as written, the two joined by a space, for
// messages.
DateStatus parse_row_time(const std::string& date, const std::string* clock, int64_t* seconds,
                          bool* has_clock, std::string* when);

// Why a date text was refused, for a message (in the current language); an
// unreadable one lists the accepted forms.
std::string date_problem(const std::string& text, DateStatus status);

// True for a cell that holds no value: nothing, or what spreadsheets and
// pandas write for a missing one: NaN, NA, N/A (any letter case) or -.
bool empty_cell(const std::string& text);

// The header names of a column of security codes; ASCII letters without
// case.
const std::vector<const char*>& code_column_names();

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
