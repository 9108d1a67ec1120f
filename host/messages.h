// The messages of the plug-in host library, and the means by which every
// message of vxhost is said: each message is written once, in Chinese and
// in English. Our users read Chinese: Chinese is the default, English is
// chosen with --lang en or VXHOST_LANG=en. The texts are GBK at run time
// (the sources are compiled with the GBK execution character set), like
// every other text vxhost handles; the console layer converts them for the
// screen or a file. The table below holds the host library's own messages
// (the files users give, bar files); vxhost's are in cli/messages.h.
#pragma once

#include <string>

namespace th {

// Pairs each message constant with its twin in the other language, so that code names a message
// and not a language. At start-up the language comes from the command line or the environment and
// goes to set_lang; a message shown earlier would use whatever was current until then. Afterwards
// a caller hands a Msg to text() for a fixed string or to say() for one with conversions. say() is
// variadic, so the compiler does not match arguments to formats, and the caller has to keep their
// order and types. Several entries are fragments to be joined, so their leading spaces and line
// ends count.
enum class Lang { kChinese, kEnglish };

// The language of every message from now on (the whole process: vxhost
// chooses it once, from its command line and environment, before it says
// anything).
void set_lang(Lang lang);
Lang lang();

// The language VXHOST_LANG names: "en" (any case) is English, anything
// else or nothing Chinese.
Lang lang_from_environment();

// Whether two printf formats take the same arguments: the same conversions
// (%s, %d, ...) with the same length modifiers and '*' widths, in the same
// order. Flags, widths and precisions written as digits may differ; %%
// takes none.
constexpr bool same_fields(const char* a, const char* b);

// Named so that the compiler's refusal of a message says why (below).
inline void zh_and_en_of_a_message_take_different_printf_fields() {}

// One message: its text in each language. A text may be a printf format
// (%s for texts, %d for numbers); say() fills it with the same arguments
// in either language, so both texts must take the same fields in the same
// order: a message of the tables whose texts do not is refused when it is
// compiled.
struct Msg {
  constexpr Msg(const char* zh_text, const char* en_text) : zh(zh_text), en(en_text) {
    if (!same_fields(zh, en)) zh_and_en_of_a_message_take_different_printf_fields();
  }
  const char* zh;
  const char* en;
};

// The message's text in the current language.
const char* text(const Msg& m);

// The message's text as a printf format filled with the arguments (texts
// as const char*, GBK).
std::string say(const Msg& m, ...);

// For the checks that answer true, or false with why: sets *error to why
// and returns false.
bool fail(std::string* error, const std::string& why);

namespace fields_detail {

constexpr bool is_flag_or_digit(char c) {
  return c == '-' || c == '+' || c == ' ' || c == '#' || c == '.' || (c >= '0' && c <= '9');
}
constexpr bool is_length(char c) {
  return c == 'h' || c == 'l' || c == 'L' || c == 'j' || c == 'z' || c == 't' || c == 'q' || c == 'I';
}
// The '%' that opens the next field from p on, or null when none does.
constexpr const char* next_field(const char* p) {
  for (; *p; ++p) {
    if (*p != '%') continue;
    if (p[1] != '%') return p;
    ++p;
  }
  return nullptr;
}

}  // namespace fields_detail

constexpr bool same_fields(const char* a, const char* b) {
  using namespace fields_detail;
  for (;;) {
    a = next_field(a);
    b = next_field(b);
    if (!a || !b) return !a && !b;
    ++a;
    ++b;
    // What decides the arguments: the '*'s, the length and the conversion.
    for (;;) {
      while (is_flag_or_digit(*a)) ++a;
      while (is_flag_or_digit(*b)) ++b;
      if (*a != *b || !*a) return false;
      const char c = *a;
      ++a;
      ++b;
      if (c != '*' && !is_length(c)) break;
    }
  }
}

// The table. Each area keeps its messages together, in the order its code
// uses them.
namespace msg {

// Reading the files the user gives (host/csv_text).
inline constexpr Msg kCannotOpen{"%s：文件打不开", "%s: cannot open the file"};
inline constexpr Msg kFileMissing{"%s：文件不存在", "%s: the file does not exist"};
// Reading the files the user gives (host/csv_text).
inline constexpr Msg kCannotRead{"%s：读文件出错", "%s: cannot read the file"};
// An .xlsx workbook is itself a zip archive, so it has to be recognised before the plain zip case
// below. Taken for one, the user would be told to unpack it and would find XML inside and no CSV.
inline constexpr Msg kWorkbookFile{
    "%s：这是 Excel 文件，不是 CSV。请在 Excel 里用“文件 > 另存为”，保存类型选“CSV (逗号分隔)”，再用存出的文件",
    "%s: this is an Excel workbook, not a CSV file; in Excel use File > Save As with the type \"CSV (Comma "
    "delimited)\" and give the saved file"};
inline constexpr Msg kZipFile{"%s：这是 zip 压缩包，请先解压，再给出里面的 CSV 或文本文件",
                              "%s: this is a zip archive; unpack it and give the CSV or text file inside"};
// For content that is neither a workbook nor a zip archive and still is not text. UTF-16 files,
// which the import help accepts, hold zero bytes in ordinary text, so the encoding has to be
// settled before this is said.
inline constexpr Msg kBinaryFile{
    "%s：这不是文本文件（含有二进制字节）。请从软件里导出为 CSV 或文本文件（.csv、.txt）再用",
    "%s: this is not a text file (it holds binary bytes); export it as a CSV or text file (.csv, .txt) first"};
// A note and not an error: the line is left out and reading goes on. Quoting the line lets the
// user notice when real data was taken for a title.
inline constexpr Msg kTitleSkipped{"注意：标题行已跳过：%s", "note: title line skipped: %s"};
inline constexpr Msg kFooterSkipped{"注意：文件末尾的说明行已跳过：%s", "note: footer line skipped: %s"};
// For text that has the shape of a date but names no real day or time, such as 2023-02-29 or
// 25:00. The two entries below cover a real time beyond the host's range and text that has no
// accepted shape.
inline constexpr Msg kNoSuchDay{"'%s' 不是存在的日期或时刻", "'%s' is no such day or time of day"};
// The bounds are those of a signed 32-bit count of seconds from 1970-01-01 00:00:00 UTC:
// -2147483648 is 1901-12-13 20:45:52 and 2147483647 is 2038-01-19 03:14:07. They are typed into
// the text, so they do not follow a change in the check.
inline constexpr Msg kDateOutOfRange{
    "'%s' 超出主程序的时间范围（1901-12-13 20:45:52 到 2038-01-19 03:14:07）",
    "'%s' lies outside the host's times (1901-12-13 20:45:52 to 2038-01-19 03:14:07)"};
// The accepted forms are spelt out here and again in the usage text, so a new form has to be added
// in both places.
inline constexpr Msg kUnreadableDate{
    "认不出日期 '%s'（可用的写法：YYYY-MM-DD、YYYY/MM/DD 或 YYYYMMDD，后面可以跟 HH:MM、HH:MM:SS 或 HHMM）",
    "cannot read the date '%s' (accepted: YYYY-MM-DD, YYYY/MM/DD or YYYYMMDD, optionally followed by HH:MM, "
    "HH:MM:SS or HHMM)"};

// Bar files (host/bars_csv).
inline constexpr Msg kBothName{"列 '%s' 和 '%s' 都是%s", "the columns '%s' and '%s' both name the %s"};
inline constexpr Msg kNoFieldColumn{"列名行里没有%s列（%s）", "the header names no %s column (%s)"};
inline constexpr Msg kHeaderlessShort{
    "没有列名行时每行是 日期,开盘,最高,最低,收盘[,成交量,成交额,...]；这一行只有 %d 格",
    "without a header a row holds date, open, high, low, close[, volume, amount, ...]; this one has %d fields"};
inline constexpr Msg kFieldCount{"应有 %d 格，这一行有 %d 格", "expected %d fields, found %d"};
inline constexpr Msg kNotANumber{"%s 列：'%s' 不是数字", "column %s: '%s' is not a number"};
inline constexpr Msg kEmptyCell{"%s 列是空格子", "column %s: the cell is empty"};
inline constexpr Msg kEmptyPrice{"%s 列是空格子（停牌的日子？加 --skip-empty 跳过价格为空的行）",
                                 "column %s: the cell is empty (a suspended day? --skip-empty leaves out rows without prices)"};
inline constexpr Msg kEmptyPricesSkipped{"%s：注意：%d 行的价格是空格子（停牌的日子），已跳过（--skip-empty），第一行是第 %d 行",
                                         "%s: note: %d rows with empty prices (suspended days) left out (--skip-empty), "
                                         "the first at line %d"};
inline constexpr Msg kEmptyBeforeStart{"%s 列是空格子；这一列从第 %d 根K线起才有值（例如滚动均值的开头），加 --start %d",
                                       "column %s: the cell is empty; the column has values from bar %d on (the start "
                                       "of a rolling mean, say): give --start %d"};
inline constexpr Msg kManyCodes{"%s：代码列 %s 里有 %d 只股票：%s。一个K线文件只能是一只股票的，请按股票分成几个文件",
                                "%s: the code column %s holds %d securities: %s; a bar file holds one security, so "
                                "split the file by security"};
inline constexpr Msg kCodeFromLine{"%s（第 %d 行起）", "%s (from line %d)"};
inline constexpr Msg kListSeparator{"、", ", "};
inline constexpr Msg kTimeRepeats{"时间 %s 与第 %d 行重复", "the time %s repeats line %d"};
inline constexpr Msg kTimeOrder{"时间 %s 早于第 %d 行的 %s（各行要按时间从早到晚排列；加 --sort 自动排序）",
                                "the time %s comes before line %d's %s (rows must be in time order; --sort sorts them)"};
inline constexpr Msg kNoBarsInFile{"%s：文件里没有K线", "%s: no bars in the file"};
inline constexpr Msg kNoColumn{"没有列 '%s'：%s 的列是 %s（K线字段 open、high、low、close、volume、amount 总是有）",
                               "no column '%s' in %s (its columns: %s; the bar fields open, high, low, close, volume "
                               "and amount are always there)"};

}  // namespace msg
}  // namespace th
