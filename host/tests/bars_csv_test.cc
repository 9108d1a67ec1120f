// Bar files and the texts of the command-line host's CSV files: every date
// form traders' tools write is read, every impossible or out-of-range date
// and every malformed row is refused with its file and line, and a header
// maps the columns by name in any order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/bars_csv.h"
#include "host/csv_text.h"
#include "host/export_table.h"
#include "host/messages.h"

namespace {

using th::DateStatus;

constexpr int64_t kJan2 = 1704153600;  // 2024-01-02 as a whole day

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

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
  };
  for (const Case& c : cases) {
    int64_t t = 0;
    bool clock = !c.clock;
    EXPECT_EQ(th::parse_date_time(c.text, &t, &clock), DateStatus::kOk) << c.text;
    EXPECT_EQ(t, c.seconds) << c.text;
    EXPECT_EQ(clock, c.clock) << c.text;
  }
}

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
  };
  for (const Case& c : cases) {
    int64_t t;
    bool clock;
    EXPECT_EQ(th::parse_date_time(c.text, &t, &clock), c.status) << c.text;
  }
  std::string why = th::date_problem("2024.01.02", DateStatus::kUnreadable);
  for (const char* form : {"YYYY-MM-DD", "YYYY/MM/DD", "YYYYMMDD", "HH:MM"}) EXPECT_TRUE(has(why, form)) << why;
}

TEST(CsvText, FieldsNumbersAndEncodings) {
  EXPECT_EQ(th::split_csv_line(" \"a,b\" , c,\"x\"\"y\",,"),
            (std::vector<std::string>{"a,b", "c", "x\"y", "", ""}));
  EXPECT_EQ(th::text_lines("\xEF\xBB\xBFone\r\ntwo\nthree"), (std::vector<std::string>{"one", "two", "three"}));
  float v = 0;
  EXPECT_TRUE(th::parse_finite_float("-1.5e3", &v));
  EXPECT_EQ(v, -1500.0f);
  for (const char* bad : {"", "inf", "nan", "1e39", "-1e39", "1,5", "1.5x", " 1", "0x10"})
    EXPECT_FALSE(th::parse_finite_float(bad, &v)) << bad;
  EXPECT_TRUE(th::looks_utf8("date,\xE6\x97\xA5\xE6\x9C\x9F"));  // 日期 in UTF-8
  EXPECT_FALSE(th::looks_utf8("date,\xC8\xD5\xC6\xDA"));         // 日期 in GBK
  EXPECT_FALSE(th::looks_utf8("date,close"));
}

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
  EXPECT_EQ(t.bars[1].time, kJan2 + 86400);
  EXPECT_EQ(t.bars[1].open, 9.95f);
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

TEST(BarFile, ADateColumnAndAClockColumnMakeOneTime) {
  th::BarTable t = parse("date,time,open,high,low,close\n2024-01-02,09:31,1,2,0.5,1.5\n2024-01-02,09:32,1,2,0.5,1.5\n");
  ASSERT_EQ(t.bars.size(), 2u);
  EXPECT_EQ(t.bars[1].time, kJan2 + 9 * 3600 + 32 * 60);
  EXPECT_TRUE(t.intraday);
  // A lone time column holds the whole time.
  t = parse("time,open,high,low,close\n2024-01-02 09:31,1,2,0.5,1.5\n");
  EXPECT_EQ(t.bars[0].time, kJan2 + 9 * 3600 + 31 * 60);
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
      {"not finite", head + "2024-01-02,10,11,9,1e40,100,1000\n", "column close: '1e40'"},
      {"no close column", "date,open,high,low,vol\n", "bars.csv:1: the header names no close column"},
      {"two columns for close", "date,open,high,low,close,收盘\n", "both name the close"},
      {"no date column", "day,open,high,low,close\n", "names no date column"},
      {"headerless and short", "2024-01-02,10,11,9\n", "bars.csv:1: without a header"},
      {"no bars", head, "bars.csv: no bars"},
  };
  for (const Case& c : cases) {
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
  EXPECT_EQ(t.lines, (std::vector<int>{2, 3, 1}));
  std::vector<float> v;
  std::string error;
  ASSERT_TRUE(th::column_values(t, "open", &v, &error));
  EXPECT_EQ(v, (std::vector<float>{1, 2, 3}));

  EXPECT_FALSE(th::parse_bars_csv(text + "2024-01-03,9,9,9,9\n", "bars.csv", true, &t, &error));
  EXPECT_TRUE(has(error, "bars.csv:4: the time 2024-01-03 repeats line 3")) << error;
}

TEST(ExportTable, DecoratedNamesAndTheNearestNameToAMisspeltOne) {
  EXPECT_EQ(th::decorated_name("Tline"), "_Tline@4");
  EXPECT_EQ(th::decorated_name("TlineNear"), "?TlineNear@@YGHPAUtagCALCINFO@@@Z");
  EXPECT_EQ(th::decorated_name("savedata0"), "");  // not a formula function
  EXPECT_EQ(th::decorated_name("tline"), "");
  struct Case {
    const char* typed;
    const char* meant;
  } cases[] = {{"tline", "Tline"},      {"TLINEALL", "TlineAll"}, {"savedat", "savedata"},
               {"Tlinelow", "TlineLow"}, {"sorting", "SORTING"},  {"readdta", "readdata"},
               {"xyz", ""},             {"Tradetim", "TradeTime"}};
  for (const Case& c : cases) EXPECT_EQ(th::nearest_export(c.typed), c.meant) << c.typed;
}

}  // namespace
