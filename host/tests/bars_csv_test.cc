// Bar files and the texts of the command-line host's CSV files: every date
// form traders' tools write is read, every impossible or out-of-range date
// and every malformed row is refused with its file and line, and a header
// maps the columns by name in any order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/bars_csv.h"
#include "host/csv_text.h"
#include "host/export_table.h"
#include "host/messages.h"
#include "host/testing/text_has.h"

namespace {

using th::DateStatus;

// The wall-clock fields are counted as if they were UTC, so expected times below are this value
// plus clock seconds and whole days of 86400.
constexpr int64_t kJan2 = 1704153600;  // 2024-01-02 as a whole day

using th::has;

// The outer rows mark the range of a signed 32-bit count of seconds. 2038-01-19 03:14:07 is its
// largest value, and 1901-12-14 is the first whole day in it, since the smallest value falls
// during the evening of the 13th. A zone shifts the time to UTC+8 and may change the day: 20:30 on
// January 1 at -05:00 is 01:30 UTC on the 2nd, so 09:30 for the host.
TEST(BarDates, EveryAcceptedFormReadsAsTheHostsBarTime) {
  struct Case {
    const char* text;
    int64_t seconds;
    bool clock;
  } cases[] = {
      {"2024-01-02", kJan2, false},
      {"2024/01/02", kJan2, false},
      {"2024/1/2", kJan2, false},
      {"20240102", kJan2, false},
      {"2024-01-02 09:30", kJan2 + 9 * 3600 + 30 * 60, true},
      {"2024-01-02 09:30:15", kJan2 + 9 * 3600 + 30 * 60 + 15, true},
      {"2024/01/02 9:30", kJan2 + 9 * 3600 + 30 * 60, true},
      {"20240102 14:59:59", kJan2 + 14 * 3600 + 59 * 60 + 59, true},
      {"2024-01-02T09:30", kJan2 + 9 * 3600 + 30 * 60, true},
      {"2024-02-29", kJan2 + 58 * 86400, false},
      {"1901-12-14", -2147472000, false},
      {"2038-01-19 03:14:07", 2147483647, true},
      {"20240102 0931", kJan2 + 9 * 3600 + 31 * 60, true},
      {"2024/1/2 1500", kJan2 + 15 * 3600, true},
      // pandas timestamps with a zone: the time as the exchange's clock
      // (UTC+8) shows it.
      {"2024-01-02 00:00:00+08:00", kJan2, true},
      {"2024-01-02 09:30:00.000+0800", kJan2 + 9 * 3600 + 30 * 60, true},
      {"2024-01-01 16:00:00+00:00", kJan2, true},
      {"2024-01-02T01:30:00Z", kJan2 + 9 * 3600 + 30 * 60, true},
      {"2024-01-01 20:30:00-05:00", kJan2 + 9 * 3600 + 30 * 60, true},
  };
  for (const Case& c : cases) {
    int64_t t = 0;
    // Starts as the opposite of the expected flag, so a parse that never sets it fails the check
    // below.
    bool clock = !c.clock;
    EXPECT_EQ(th::parse_date_time(c.text, &t, &clock), DateStatus::kOk) << c.text;
    EXPECT_EQ(t, c.seconds) << c.text;
    EXPECT_EQ(clock, c.clock) << c.text;
  }
}

TEST(BarDates, AClockAloneMayBeHhmm) {
  int64_t t = 0;
  EXPECT_EQ(th::parse_clock("0931", &t), DateStatus::kOk);
  EXPECT_EQ(t, 9 * 3600 + 31 * 60);
  // Four digits are a readable clock, but there is no hour 24 or minute 60, so the answer differs
  // from that for a text of the wrong shape.
  EXPECT_EQ(th::parse_clock("2460", &t), DateStatus::kImpossible);
  for (const char* bad : {"931", "09311", "09:3", "9h31"}) EXPECT_EQ(th::parse_clock(bad, &t), DateStatus::kUnreadable) << bad;
}

// The shape of the text is judged first, then the calendar, then the range. 2024-02-30 has a good
// shape but is no day, while 2040-01-01 is a real day past the 32-bit limit. 2038-01-19 03:14:08
// is one second too late. 1704153600 is the very number the host keeps for 2024-01-02, yet ten
// bare digits match no date form and are unreadable.
TEST(BarDates, ImpossibleUnreadableAndOutOfRangeDatesAreToldApart) {
  th::set_lang(th::Lang::kEnglish);
  struct Case {
    const char* text;
    DateStatus status;
  } cases[] = {
      {"2024-02-30", DateStatus::kImpossible},   {"2023-02-29", DateStatus::kImpossible},
      {"2024-13-01", DateStatus::kImpossible},   {"2024-00-10", DateStatus::kImpossible},
      {"20240431", DateStatus::kImpossible},     {"2024-01-02 24:00", DateStatus::kImpossible},
      {"2024-01-02 10:60", DateStatus::kImpossible}, {"2040-01-01", DateStatus::kOutOfRange},
      {"1901-12-13", DateStatus::kOutOfRange},   {"2038-01-19 03:14:08", DateStatus::kOutOfRange},
      {"2024.01.02", DateStatus::kUnreadable},   {"01/02/2024", DateStatus::kUnreadable},
      {"2024-01-02x", DateStatus::kUnreadable},  {"2024-01/02", DateStatus::kUnreadable},
      {"202401021", DateStatus::kUnreadable},    {"2024-01-02 9", DateStatus::kUnreadable},
      {"", DateStatus::kUnreadable},             {"1704153600", DateStatus::kUnreadable},
      {"2024-01-02 09:30+8x", DateStatus::kUnreadable}, {"2024-01-02 09:30+25:00", DateStatus::kUnreadable},
      {"2024-01-02 09:30+08:0", DateStatus::kUnreadable},
  };
  for (const Case& c : cases) {
    int64_t t;
    bool clock;
    EXPECT_EQ(th::parse_date_time(c.text, &t, &clock), c.status) << c.text;
  }
  // The message for an unreadable date has to show the user the forms that would be accepted.
  std::string why = th::date_problem("2024.01.02", DateStatus::kUnreadable);
  for (const char* form : {"YYYY-MM-DD", "YYYY/MM/DD", "YYYYMMDD", "HH:MM"}) EXPECT_TRUE(has(why, form)) << why;
}

TEST(CsvText, FieldsNumbersAndEncodings) {
  // Blanks around a field are dropped, a comma inside quotes is kept, and a doubled quote stands
  // for one. The two commas at the end make two empty fields, so five fields come back.
  EXPECT_EQ(th::split_csv_line(" \"a,b\" , c,\"x\"\"y\",,"),
            (std::vector<std::string>{"a,b", "c", "x\"y", "", ""}));
  // The UTF-8 byte order mark must go, or it would stick to the first column's name. Both line
  // endings are taken, and the last line needs none.
  EXPECT_EQ(th::text_lines("\xEF\xBB\xBFone\r\ntwo\nthree"), (std::vector<std::string>{"one", "two", "three"}));
  float v = 0;
  EXPECT_TRUE(th::parse_finite_float("-1.5e3", &v));
  EXPECT_EQ(v, -1500.0f);
  // The whole text must be one plain decimal number. 1e39 is beyond the largest float, about
  // 3.4e38. strtof by itself would take inf, nan, the leading blank and 0x10, so the parser must
  // refuse these on its own.
  for (const char* bad : {"", "inf", "nan", "1e39", "-1e39", "1,5", "1.5x", " 1", "0x10"})
    EXPECT_FALSE(th::parse_finite_float(bad, &v)) << bad;
  EXPECT_TRUE(th::looks_utf8("date,\xE6\x97\xA5\xE6\x9C\x9F"));  // 日期 in UTF-8
  // 0xC8 would open a two-byte UTF-8 sequence, but 0xD5 cannot continue one.
  EXPECT_FALSE(th::looks_utf8("date,\xC8\xD5\xC6\xDA"));         // 日期 in GBK
  // Plain ASCII is the same in UTF-8 and GBK, so it says nothing for UTF-8 and the answer is
  // false.
  EXPECT_FALSE(th::looks_utf8("date,close"));
}

// A closing 0x1A, the old DOS end-of-file mark, leaves a file text. A zip counts as a workbook
// when it names a part such as xl/workbook.xml, and as a plain zip otherwise. UTF-16 is known by
// its mark: without one, its zero bytes make the file binary.
TEST(CsvText, WhatKindOfFileTheUserGave) {
  // The explicit length keeps the zero byte at the end, where a string built from the bare literal
  // would stop. The other cases with zero bytes give theirs for the same reason.
  const std::string zip = std::string("PK\x03\x04\x14\x00", 6);
  struct Case {
    std::string bytes;
    th::TextKind kind;
  } cases[] = {
      {"date,value\r\n2024-01-02,1\r\n\x1A", th::TextKind::kText},
      {"\xC8\xD5\xC6\xDA\t\xD6\xB5\n", th::TextKind::kText},  // 日期<tab>值 in GBK
      {std::string("\xFF\xFE" "d\0a\0", 6), th::TextKind::kUtf16},
      {std::string("\xFE\xFF\0d\0a", 6), th::TextKind::kUtf16},
      {zip + "[Content_Types].xml...xl/workbook.xml", th::TextKind::kWorkbook},
      {std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0", 10), th::TextKind::kWorkbook},  // .xls
      {zip + "data.csv", th::TextKind::kZip},
      {std::string("d\0a\0t\0e\0", 8), th::TextKind::kBinary},  // UTF-16 without its mark
      {"\x7F" "ELF\x01\x02", th::TextKind::kBinary},
  };
  for (const Case& c : cases) EXPECT_EQ(th::text_kind(c.bytes), c.kind) << c.bytes;

  // 日期,值 and a character beyond the basic plane, in both byte orders.
  const std::string want = "\xEF\xBB\xBF\xE6\x97\xA5\xE6\x9C\x9F,\xE5\x80\xBC\xF0\x9F\x93\x88";
  // The 14 bytes are the mark, four characters of two bytes and one surrogate pair of four. D83D
  // DCC8 joins into U+1F4C8, which takes four bytes in UTF-8. The result begins with a UTF-8 mark,
  // which text_lines removes.
  EXPECT_EQ(th::utf16_to_utf8(std::string("\xFF\xFE\xE5\x65\x1F\x67,\0\x3C\x50\x3D\xD8\xC8\xDC", 14)), want);
  EXPECT_EQ(th::utf16_to_utf8(std::string("\xFE\xFF\x65\xE5\x67\x1F\0,\x50\x3C\xD8\x3D\xDC\xC8", 14)), want);
  // Half a surrogate pair becomes U+FFFD, the replacement character, and is not silently dropped.
  EXPECT_EQ(th::utf16_to_utf8(std::string("\xFF\xFE\x3D\xD8", 4)), "\xEF\xBB\xBF\xEF\xBF\xBD");  // unpaired

  th::set_lang(th::Lang::kChinese);
  std::string advice = th::not_text_advice(th::TextKind::kWorkbook, "行情.csv");
  EXPECT_TRUE(has(advice, "行情.csv：这是 Excel 文件")) << advice;
  // The advice gives the file type in the words a Chinese Excel shows when saving, so the user can
  // find it in the list.
  EXPECT_TRUE(has(advice, "CSV (逗号分隔)")) << advice;
}

TEST(CsvText, ATableIsFoundBetweenItsTitleAndFooterWhateverItsDelimiter) {
  struct Case {
    const char* what;
    std::string text;
    char delimiter;
    std::vector<std::string> first_row;
    std::vector<int> lines;            // of the rows kept
    std::vector<std::string> notes;    // their beginnings
  } cases[] = {
      {"tabs, a title and a footer", "600519 贵州茅台 日线\r\n日期\t收盘\r\n2024/01/02\t1685\r\n\r\n数据来源:通达信\r\n", '\t',
       {"日期", "收盘"}, {2, 3}, {"f.txt:1: 注意：标题行", "f.txt:5: 注意：文件末尾"}},
      {"semicolons", "date;value\n2024-01-02;1,5\n", ';', {"date", "value"}, {1, 2}, {}},
      {"a delimiter inside quotes does not count", "\"a;b\",c\n\"d;e\",f\n", ',', {"a;b", "c"}, {1, 2}, {}},
      {"a one-field line inside the table stays", "date,value\nnote\n2024-01-02,1\n", ',', {"date", "value"}, {1, 2, 3}, {}},
      {"a short row with a date is no footer", "date,value\n2024-01-02,1\n2024-01-03\n", ',', {"date", "value"}, {1, 2, 3}, {}},
      {"a list of one field has no title", "代码\n600000\n", ',', {"代码"}, {1, 2}, {}},
  };
  th::set_lang(th::Lang::kChinese);
  for (const Case& c : cases) {
    th::TextTable t = th::read_table(c.text, "f.txt");
    EXPECT_EQ(t.delimiter, c.delimiter) << c.what;
    // Stops the test here, since the next check reads rows[0]. The count of notes is asserted
    // before its loop for the same reason.
    ASSERT_FALSE(t.rows.empty()) << c.what;
    EXPECT_EQ(t.rows[0], c.first_row) << c.what;
    EXPECT_EQ(t.lines, c.lines) << c.what;
    ASSERT_EQ(t.notes.size(), c.notes.size()) << c.what;
    // rfind from position 0 can match only at the very start, so this compares the beginning of
    // the note and leaves the rest of its wording free.
    for (size_t i = 0; i < c.notes.size(); ++i) EXPECT_EQ(t.notes[i].rfind(c.notes[i], 0), 0u) << t.notes[i];
  }
}

// Parses a text that must be accepted, under the name bars.csv that later messages quote. A gtest
// ASSERT cannot be used in a function that returns a value, so after a failure the caller goes on
// with whatever the table holds. Callers that index several bars therefore assert the count first.
th::BarTable parse(const std::string& text, bool sort = false) {
  th::BarTable t;
  std::string error;
  EXPECT_TRUE(th::parse_bars_csv(text, "bars.csv", sort, &t, &error)) << error;
  return t;
}

TEST(BarFile, AHeaderMapsColumnsByNameInAnyOrder) {
  th::BarTable t = parse("date,open,close,high,low\n2024-01-02,10,10.5,11,9.5\n2024-01-03,10.5,10.2,10.8,10\n");
  ASSERT_EQ(t.bars.size(), 2u);
  EXPECT_EQ(t.bars[0].time, kJan2);
  // The close is the third field here, before high and low, so reading by fixed position would
  // give 9.5.
  EXPECT_EQ(t.bars[0].close, 10.5f);
  EXPECT_EQ(t.bars[0].high, 11.0f);
  EXPECT_EQ(t.bars[0].low, 9.5f);
  EXPECT_EQ(t.bars[0].volume, 0.0f);  // no volume column
  EXPECT_FALSE(t.intraday);

  // Chinese names, a text column and a further number column.
  t = parse("代码,日期,收盘,开盘,最低,最高,成交额,成交量,换手率\n"
            "600000,2024/01/02,9.95,10,9.94,10.07,1895032,190478,0.12\n"
            "600000,20240103,10.05,9.95,9.89,10.06,1839468,183021,0.2\n");
  ASSERT_EQ(t.bars.size(), 2u);
  // The two rows write their dates in different forms, so the form is settled for each row and not
  // once for the file.
  EXPECT_EQ(t.bars[1].time, kJan2 + 86400);
  EXPECT_EQ(t.bars[1].open, 9.95f);
  // The amount comes before the volume in this header, the reverse of the order without a header.
  EXPECT_EQ(t.bars[1].volume, 183021.0f);
  EXPECT_EQ(t.bars[1].amount, 1839468.0f);
  std::vector<float> v;
  std::string error;
  ASSERT_TRUE(th::column_values(t, "换手率", &v, &error)) << error;
  EXPECT_EQ(v, (std::vector<float>{0.12f, 0.2f}));
  // A bar field by any of its names.
  ASSERT_TRUE(th::column_values(t, "CLOSE", &v, &error)) << error;
  EXPECT_EQ(v, (std::vector<float>{9.95f, 10.05f}));
  ASSERT_TRUE(th::column_values(t, "收盘", &v, &error)) << error;
  EXPECT_EQ(v[1], 10.05f);
  // The text column is refused only when used, with its line.
  t = parse("date,open,high,low,close,note\n2024-01-02,1,2,0.5,1.5,7\n2024-01-03,1,2,0.5,1.5,停牌\n");
  EXPECT_FALSE(th::column_values(t, "note", &v, &error));
  EXPECT_TRUE(has(error, "bars.csv:3:")) << error;
  EXPECT_FALSE(th::column_values(t, "missing", &v, &error));
  EXPECT_TRUE(has(error, "note")) << error;  // lists the columns there are
}

// What a time column means depends on its neighbours. Beside a date column it holds only the
// clock, so 09:32 adds 34320 seconds to the day; without one it must hold date and clock together.
TEST(BarFile, ADateColumnAndAClockColumnMakeOneTime) {
  th::BarTable t = parse("date,time,open,high,low,close\n2024-01-02,09:31,1,2,0.5,1.5\n2024-01-02,09:32,1,2,0.5,1.5\n");
  ASSERT_EQ(t.bars.size(), 2u);
  EXPECT_EQ(t.bars[1].time, kJan2 + 9 * 3600 + 32 * 60);
  EXPECT_TRUE(t.intraday);
  // A lone time column holds the whole time.
  t = parse("time,open,high,low,close\n2024-01-02 09:31,1,2,0.5,1.5\n");
  EXPECT_EQ(t.bars[0].time, kJan2 + 9 * 3600 + 31 * 60);
}

TEST(BarFile, FilesAsChartingProgramsAndPandasWriteThem) {
  // A charting program's export of minute bars: tabs, a title, a clock
  // column written HHMM, a footer.
  th::BarTable t = parse("600519 贵州茅台 5分钟线\r\n日期\t时间\t开盘\t最高\t最低\t收盘\r\n"
                         "2024/01/02\t0935\t1715\t1718\t1710\t1712\r\n2024/01/02\t0940\t1712\t1713\t1700\t1701\r\n"
                         "数据来源:通达信\r\n");
  ASSERT_EQ(t.bars.size(), 2u);
  // 0940 is read as a clock, 9 hours and 40 minutes, and not as the number 940.
  EXPECT_EQ(t.bars[1].time, kJan2 + 9 * 3600 + 40 * 60);
  EXPECT_EQ(t.bars[1].close, 1701.0f);
  EXPECT_TRUE(t.intraday);
  EXPECT_EQ(t.lines, (std::vector<int>{3, 4}));
  EXPECT_EQ(t.notes.size(), 2u);

  // pandas: the index column unnamed, holding row numbers (left out) or the
  // dates (the time column).
  t = parse(",date,open,high,low,close\n0,2024-01-02,1,2,0.5,1.5\n1,2024-01-03,1,2,0.5,1.6\n");
  ASSERT_EQ(t.bars.size(), 2u);
  EXPECT_EQ(t.bars[1].time, kJan2 + 86400);
  // The row-number column is gone from the names as well, so names and values still match by
  // position.
  EXPECT_EQ(t.names, (std::vector<std::string>{"date", "open", "high", "low", "close"}));
  t = parse(",open,high,low,close,ma5\n2024-01-02,1,2,0.5,1.5,\n2024-01-03,1,2,0.5,1.6,1.55\n");
  // The empty ma5 cell in the first row does not fail the parse, as it lies in a further column.
  // An empty cell in a bar field such as close does.
  ASSERT_EQ(t.bars.size(), 2u);
  EXPECT_EQ(t.bars[0].time, kJan2);
  EXPECT_EQ(t.bars[1].close, 1.6f);
}

TEST(BarFile, EveryBadRowIsRefusedWithItsFileAndLine) {
  th::set_lang(th::Lang::kEnglish);
  const std::string head = "date,open,high,low,close,volume,amount\n";
  const std::string row1 = "2024-01-02,10,11,9,10.5,100,1000\n";
  struct Case {
    const char* what;
    std::string text;
    std::string says;
  } cases[] = {
      {"impossible date", head + row1 + "2024-02-30,10,11,9,10.5,100,1000\n", "bars.csv:3: '2024-02-30' is no such day"},
      {"date past 2038", head + row1 + "2040-01-01,10,11,9,10.5,100,1000\n", "bars.csv:3: '2040-01-01' lies outside"},
      {"unreadable date", head + "2024.01.02,10,11,9,10.5,100,1000\n", "bars.csv:2: cannot read the date"},
      {"impossible date without a header", "2023-02-29,10,11,9,10.5,100,1000\n", "bars.csv:1: '2023-02-29'"},
      {"out of order", head + row1 + "2024-01-01,10,11,9,10.5,100,1000\n", "bars.csv:3: the time 2024-01-01 comes before line 2"},
      {"repeated", head + row1 + "\n" + row1, "bars.csv:4: the time 2024-01-02 repeats line 2"},
      {"too few fields", head + "2024-01-02,10,11,9,10.5,100\n", "bars.csv:2: expected 7 fields, found 6"},
      {"not a number", head + "2024-01-02,10,11,9,abc,100,1000\n", "bars.csv:2: column close: 'abc' is not a number"},
      {"an empty cell", head + "2024-01-02,10,11,9,,100,1000\n", "bars.csv:2: column close: the cell is empty"},
      {"not finite", head + "2024-01-02,10,11,9,1e40,100,1000\n", "column close: '1e40'"},
      {"no close column", "date,open,high,low,vol\n", "bars.csv:1: the header names no close column"},
      {"two columns for close", "date,open,high,low,close,收盘\n", "both name the close"},
      {"no date column", "day,open,high,low,close\n", "names no date column"},
      {"headerless and short", "2024-01-02,10,11,9\n", "bars.csv:1: without a header"},
      {"no bars", head, "bars.csv: no bars"},
  };
  for (const Case& c : cases) {
    // A new table and message for each case, so that text left by an earlier one cannot satisfy
    // the check.
    th::BarTable t;
    std::string error;
    EXPECT_FALSE(th::parse_bars_csv(c.text, "bars.csv", false, &t, &error)) << c.what;
    EXPECT_TRUE(has(error, c.says)) << c.what << ": " << error;
  }
}

TEST(BarFile, SortingPutsRowsInTimeOrderButStillRefusesARepeatedTime) {
  th::set_lang(th::Lang::kEnglish);
  std::string text = "2024-01-04,3,3,3,3\n2024-01-02,1,1,1,1\n2024-01-03,2,2,2,2\n";
  th::BarTable t = parse(text, true);
  ASSERT_EQ(t.bars.size(), 3u);
  EXPECT_EQ(t.bars[0].close, 1.0f);
  EXPECT_EQ(t.bars[2].close, 3.0f);
  // Each bar keeps the number of its source line through the sort, so a later message still points
  // into the file as written.
  EXPECT_EQ(t.lines, (std::vector<int>{2, 3, 1}));
  std::vector<float> v;
  std::string error;
  ASSERT_TRUE(th::column_values(t, "open", &v, &error));
  // The columns are reordered together with the bars. Otherwise a series passed beside them would
  // belong to other days.
  EXPECT_EQ(v, (std::vector<float>{1, 2, 3}));

  // Sorting can put rows in order but cannot choose between two bars of one time. The message
  // gives both places as source lines, 4 and 3, although the rows were moved.
  EXPECT_FALSE(th::parse_bars_csv(text + "2024-01-03,9,9,9,9\n", "bars.csv", true, &t, &error));
  EXPECT_TRUE(has(error, "bars.csv:4: the time 2024-01-03 repeats line 3")) << error;
}

TEST(BarFile, MessagesAreChineseByDefault) {
  th::set_lang(th::Lang::kChinese);
  th::BarTable t;
  std::string error;
  EXPECT_FALSE(th::parse_bars_csv("date,open,high,low\n", "行情.csv", false, &t, &error));
  EXPECT_TRUE(has(error, "行情.csv:1: 列名行里没有收盘价列")) << error;
  EXPECT_FALSE(th::parse_bars_csv("2024-01-02,1,2,0.5,1\n2024-01-02,1,2,0.5,1\n", "行情.csv", false, &t, &error));
  EXPECT_TRUE(has(error, "行情.csv:2: 时间 2024-01-02 与第 1 行重复")) << error;
}

TEST(ExportTable, DecoratedNamesAndTheNearestNameToAMisspeltOne) {
  // The C form of a __stdcall name ends in the bytes of its arguments, here 4 for one 32-bit
  // pointer.
  EXPECT_EQ(th::decorated_name("Tline"), "_Tline@4");
  // This one carries the C++ form, which spells out the __stdcall convention, the int result and
  // the pointer argument. The form differs from export to export, so it cannot be worked out from
  // the name alone.
  EXPECT_EQ(th::decorated_name("TlineNear"), "?TlineNear@@YGHPAUtagCALCINFO@@@Z");
  EXPECT_EQ(th::decorated_name("savedata0"), "");  // not a formula function
  // The lookup is exact in its letter case. Forgiving a slip is left to nearest_export.
  EXPECT_EQ(th::decorated_name("tline"), "");
  struct Case {
    const char* typed;
    const char* meant;
  } cases[] = {{"tline", "Tline"},      {"TLINEALL", "TlineAll"}, {"savedat", "savedata"},
               {"Tlinelow", "TlineLow"}, {"sorting", "SORTING"},  {"readdta", "readdata"},
               {"xyz", ""},             {"Tradetim", "TradeTime"}};
  // A difference in case or a letter left out still finds the name, while xyz is close to none and
  // gives an empty string instead of a poor guess.
  for (const Case& c : cases) EXPECT_EQ(th::nearest_export(c.typed), c.meant) << c.typed;
}

// The required count of each form is written beside its text: the names
// before the first optional part, in either language.
TEST(ExportTable, EachRequiredCountIsTheFormsNamesBeforeItsOptionalPart) {
  // Takes the text from the opening parenthesis to the first bracket or closing parenthesis and
  // counts its commas. For "F(a, b[, c])" that text is "a, b", with one comma and so two names.
  // The comma before an optional part must stand inside the bracket, or it would count as one more
  // name.
  auto names = [](const std::string& form) {
    size_t open = form.find('('), end = form.find_first_of("[)", open);
    std::string inside = form.substr(open + 1, end - open - 1);
    // A form with no names, or with only optional ones, has no comma to count and would otherwise
    // come out as 1.
    if (inside.find_first_not_of(" ,") == std::string::npos) return 0;
    // The cast keeps this result an int like the 0 above, as the returns of a lambda without a
    // stated type must agree.
    return 1 + static_cast<int>(std::count(inside.begin(), inside.end(), ','));
  };
  for (const th::ExportForm& f : th::export_forms()) {
    EXPECT_EQ(f.required, names(f.form)) << f.name;
    EXPECT_EQ(f.required, names(f.form_en)) << f.name;
  }
  // The loop only compares the table's entries with their own texts, so three counts are also
  // fixed here as plain numbers. savedata0 has an entry although decorated_name gives it no name.
  EXPECT_EQ(th::find_export("Tline")->required, 2);
  EXPECT_EQ(th::find_export("systime")->required, 0);
  EXPECT_EQ(th::find_export("savedata0")->required, 4);
}

}  // namespace
