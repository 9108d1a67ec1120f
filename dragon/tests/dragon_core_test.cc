// The plain rules of QUMAT: the call-record reader, the trading date, the
// answer's markers, fields and numbers, the list's answers, the loading
// walk with its bounds, and SORTING over a fake interface.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dragon/body.h"
#include "dragon/dates.h"
#include "dragon/entries.h"
#include "dragon/load.h"
#include "dragon/reader.h"
#include "dragon/sorting.h"

namespace qm {
namespace {

// ---------------------------------------------------------------- reader

struct Record {
  // Six digits and four NULs put "tail" at offset 10, where GetLabelTail starts; GetLabel stops at
  // the first NUL.
  char label[32] = "600000\0\0\0\0tail";
  // There are three bars although ci.count says 5, so tests on this record may ask GetBar for
  // positions 1 to 3 only.
  QuoteBar bars[3] = {};
  unsigned char ex[2][kBarExSize] = {};
  // Each element is 10 plus its index, so a value read back tells which element was taken.
  float series[5] = {10, 11, 12, 13, 14};
  float p2 = 2.5f, p3 = 3.5f, p4 = -4.5f;
  float result[5] = {-1, -1, -1, -1, -1};
  float fin[3] = {7, 8, 9};
  // ci points at the other members of this same object, so a Record has to stay in place while a
  // reader is attached; a copy of it would still point at the original's arrays.
  tagCALCINFO ci{};
  Record() {
    ci.size = 64;
    ci.version = 7;
    ci.serial = 12345;
    ci.label = label;
    ci.is_index = 1;
    ci.count = 5;
    ci.data = bars;
    ci.data_ex = ex;
    ci.param1_start = 1;
    ci.param1 = series;
    ci.param2 = &p2;
    ci.param3 = &p3;
    ci.param4 = &p4;
    ci.result = result;
    ci.data_type = 8;
    ci.fin_data = fin;
    // Every bar gets its own values, so a wrong stride shows. bars[1] has time 1001, close 6,
    // aux_a 0x2222 and aux_b 0x0F10.
    for (int i = 0; i < 3; ++i) {
      bars[i].time = 1000 + i;
      bars[i].close = 5.0f + i;
      bars[i].aux_a = static_cast<uint16_t>(0x1111 * (i + 1));
      bars[i].aux_b = static_cast<uint16_t>(0x0F0F + i);
    }
    // The first block holds 0 to 51 and the second 100 to 151, so the two share no byte value and
    // every value fits in a byte.
    for (int k = 0; k < 2; ++k)
      for (int b = 0; b < kBarExSize; ++b) ex[k][b] = static_cast<unsigned char>(k * 100 + b);
  }
};

// The caller deletes the reader, and rec must outlive its use, since the reader keeps only the
// address of rec.ci.
CallRecordReader* attached(Record& rec) {
  CallRecordReader* r = new CallRecordReader;
  r->Attach(&rec.ci);
  return r;
}

TEST(Reader, FieldsAtTheirOffsets) {
  Record rec;
  CallRecordReader* r = attached(rec);
  EXPECT_EQ(r->GetSize(), 64);
  EXPECT_EQ(r->GetVersion(), 7);
  EXPECT_EQ(r->GetSerial(), 12345);
  EXPECT_EQ(r->GetLabel(), "600000");
  EXPECT_EQ(r->GetLabelTail(), "tail");
  EXPECT_TRUE(r->IsIndex());
  EXPECT_EQ(r->GetCount(), 5);
  EXPECT_EQ(r->GetDataType(), 8);
  EXPECT_EQ(r->GetFinData(2), 9.0f);
  rec.ci.is_index = 0;
  EXPECT_FALSE(r->IsIndex());
  rec.ci.label = nullptr;
  EXPECT_EQ(r->GetLabel(), "");
  // This is the first NUL after the digits, which tests an empty text as distinct from the null
  // pointer above.
  rec.ci.label = rec.label + 6;  // points at an empty text
  EXPECT_EQ(r->GetLabel(), "");
  rec.ci.fin_data = nullptr;
  EXPECT_EQ(r->GetFinData(0), 0.0f);

  // A copy reads the same record and lives on when the first one ends.
  rec.ci.label = rec.label;
  // Copy takes over the address alone. Destroy then clears the address in r, and c must still read
  // the record after r is deleted.
  CallRecordReader* c = r->Copy();
  r->Destroy();
  delete r;
  EXPECT_EQ(c->GetLabel(), "600000");
  EXPECT_EQ(c->GetSerial(), 12345);
  c->Destroy();
  delete c;
}

TEST(Reader, Param1AsSeriesOrNumberAndTheOtherArguments) {
  Record rec;
  CallRecordReader* r = attached(rec);
  struct Case {
    int start;
    int n, pos;
    float want;
  } cases[] = {
      {1, 1, 1, 11},  {1, 1, 3, 13}, {5, 1, 1, 0 /* series[5] would be out: not asked */},
      {-1, 1, 1, 10}, {-1, 1, 4, 10}, {1, 2, 1, 2.5f}, {1, 3, 9, 3.5f}, {-1, 4, 2, -4.5f},
  };
  for (const Case& k : cases) {
    if (k.start == 5) continue;
    rec.ci.param1_start = k.start;
    bool given = false;
    // With start 1, position 3 reads series[1 + 3 - 1] = series[3] = 13. With start -1 the
    // argument is a single number, so position 4 still reads 10.
    EXPECT_EQ(r->GetParam(k.n, k.pos, &given), k.want) << k.start << " " << k.n << " " << k.pos;
    EXPECT_TRUE(given);
  }
  // param1_start 5 reads param1[5], the element at that index.
  float longer[7] = {0, 1, 2, 3, 4, 55, 6};
  // Seven bars with a first valid index of 5 leave two valid values, at indices 5 and 6. That
  // gives the length 7 - 5 = 2 and the indices expected for positions 1 and 2.
  rec.ci.param1 = longer;
  rec.ci.count = 7;
  rec.ci.param1_start = 5;
  EXPECT_EQ(r->GetParam(1, 1), 55.0f);
  EXPECT_TRUE(r->IsParam1Series());
  EXPECT_EQ(r->GetParam1Start(), 5);
  EXPECT_EQ(r->GetParam1Length(), 2);
  EXPECT_EQ(r->Param1Index(1), 5);
  EXPECT_EQ(r->Param1Index(2), 6);
  rec.ci.param1_start = -1;
  EXPECT_FALSE(r->IsParam1Series());
  EXPECT_EQ(r->GetParam1Length(), -1);

  // Absent arguments read 0 and report their absence; so do numbers out of
  // 1 to 4.
  rec.ci.param2 = nullptr;
  // given starts as true, so the check below proves that GetParam cleared it and did not merely
  // leave it alone.
  bool given = true;
  EXPECT_EQ(r->GetParam(2, 1, &given), 0.0f);
  EXPECT_FALSE(given);
  // The flag may be left out: given defaults to null, and GetParam writes it only when it is not
  // null.
  EXPECT_EQ(r->GetParam(2, 1), 0.0f);
  given = true;
  EXPECT_EQ(r->GetParam(5, 1, &given), 0.0f);
  EXPECT_FALSE(given);
  r->Destroy();
  delete r;
}

TEST(Reader, BarCopiesKeepTheCallersUpperBytes) {
  Record rec;
  CallRecordReader* r = attached(rec);
  BarCopy b;
  // The pattern marks each byte that GetBar does not write.
  std::memset(&b, 0xAB, sizeof b);
  ASSERT_TRUE(r->GetBar(2, &b));
  EXPECT_EQ(b.time, 1001);
  EXPECT_EQ(b.close, 6.0f);
  // Position 2 is bars[1], with aux_a 0x2222 and aux_b 0x0F0F + 1 = 0x0F10. Only the two low bytes
  // of either slot are overwritten on a little-endian machine, so 0xABAB stays above them.
  EXPECT_EQ(b.aux_a, 0xABAB2222u);
  EXPECT_EQ(b.aux_b, 0xABAB0F10u);
  unsigned char ex[kBarExSize];
  ASSERT_TRUE(r->GetBarEx(2, ex));
  EXPECT_EQ(0, std::memcmp(ex, rec.ex[1], kBarExSize));

  rec.ci.data = nullptr;
  rec.ci.data_ex = nullptr;
  BarCopy untouched;
  std::memset(&untouched, 0x5A, sizeof untouched);
  // The whole struct is compared with this copy, because a call that returns false must not have
  // written any part of the caller's buffer.
  BarCopy same = untouched;
  EXPECT_FALSE(r->GetBar(1, &untouched));
  EXPECT_EQ(0, std::memcmp(&same, &untouched, sizeof same));
  unsigned char ex2[kBarExSize];
  std::memset(ex2, 0x33, sizeof ex2);
  EXPECT_FALSE(r->GetBarEx(1, ex2));
  EXPECT_EQ(ex2[0], 0x33);
  EXPECT_EQ(ex2[kBarExSize - 1], 0x33);
  r->Destroy();
  delete r;
}

TEST(Reader, SetResultChangesOneSlot) {
  Record rec;
  CallRecordReader* r = attached(rec);
  // Slot 4 is the last of five. The others must keep the filler -1 set by Record.
  r->SetResult(4, 1.0f);
  EXPECT_EQ(rec.result[4], 1.0f);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(rec.result[i], -1.0f);
  r->Destroy();
  delete r;
}

// ----------------------------------------------------------------- dates

LocalMoment at(int y, int m, int d, int hh, int mm, int ss) {
  LocalMoment t;
  t.date = Date{y, m, d};
  t.hour = hh;
  t.minute = mm;
  t.second = ss;
  return t;
}

// The rows fix the cut-off at 17:00:00. Before it, the weekday rows give the calendar day before,
// and from it on the day itself; both weekend days give Thursday before it and Friday after. A
// Monday morning therefore gives Sunday, and LoadEntryList walks back from there if that day has
// no list.
TEST(Dates, TradingDateByTheMomentOfLoading) {
  // 2024-05-15 is a Wednesday.
  struct Case {
    // The moment is passed in and not read from a clock, so the results are the same whenever the
    // test runs.
    LocalMoment now;
    const char* want;
  } cases[] = {
      {at(2024, 5, 15, 16, 59, 59), "2024-05-14"},  // Wednesday before 17:00: Tuesday
      {at(2024, 5, 15, 17, 0, 0), "2024-05-15"},    // at 17:00 exactly: that day
      {at(2024, 5, 15, 23, 59, 59), "2024-05-15"},
      {at(2024, 5, 13, 10, 0, 0), "2024-05-12"},  // Monday before: the Sunday
      {at(2024, 5, 13, 18, 0, 0), "2024-05-13"},  // Monday after: that Monday
      {at(2024, 5, 17, 9, 30, 0), "2024-05-16"},  // Friday before: Thursday
      {at(2024, 5, 18, 10, 0, 0), "2024-05-16"},  // Saturday before: Thursday
      {at(2024, 5, 18, 18, 0, 0), "2024-05-17"},  // Saturday after: Friday
      {at(2024, 5, 19, 10, 0, 0), "2024-05-16"},  // Sunday before: Thursday
      {at(2024, 5, 19, 18, 0, 0), "2024-05-17"},  // Sunday after: Friday
      {at(2024, 5, 19, 0, 0, 0), "2024-05-16"},
      {at(2024, 10, 1, 9, 0, 0), "2024-09-30"},  // first of the month, a Tuesday
      {at(2025, 7, 1, 9, 0, 0), "2025-06-30"},   // another Tuesday the 1st
      {at(2024, 3, 1, 9, 0, 0), "2024-02-29"},   // Friday after a leap day
      {at(2023, 3, 1, 9, 0, 0), "2023-02-28"},
      {at(2025, 1, 1, 8, 0, 0), "2024-12-31"},   // a Wednesday: over the year end
      {at(2023, 1, 1, 12, 0, 0), "2022-12-29"},  // a Sunday before 17:00
      {at(2023, 1, 1, 17, 0, 1), "2022-12-30"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ComputeTradingDate(c.now), c.want)
        << c.now.date.year << "-" << c.now.date.month << "-" << c.now.date.day << " "
        << c.now.hour << ":" << c.now.minute << ":" << c.now.second;
}

TEST(Dates, FormatAndTheDayBefore) {
  EXPECT_EQ(FormatDate(Date{2024, 1, 5}), "2024-01-05");
  EXPECT_EQ(FormatDate(Date{2024, 12, 31}), "2024-12-31");
  EXPECT_EQ(day_before("2024-03-01"), "2024-02-29");
  // 2100 is divisible by 100 but not by 400, so it has no 29 February; 2000 is divisible by 400
  // and has one.
  EXPECT_EQ(day_before("2100-03-01"), "2100-02-28");
  EXPECT_EQ(day_before("2000-03-01"), "2000-02-29");
  EXPECT_EQ(day_before("2025-01-01"), "2024-12-31");
  EXPECT_EQ(day_before("2024-05-10"), "2024-05-09");
  // A text that is not a date comes back unchanged.
  EXPECT_EQ(day_before("garbage"), "garbage");
  Date d;
  // The day is checked against the length of its month in that year: 29 February is refused for
  // 2023 and accepted for 2024.
  EXPECT_FALSE(parse_date("2023-02-29", &d));
  EXPECT_FALSE(parse_date("2023-13-01", &d));
  EXPECT_TRUE(parse_date("2024-02-29", &d));
  // Days of the week count from Sunday as 1 to Saturday as 7.
  EXPECT_EQ(day_of_week(Date{2024, 5, 19}), 1);  // Sunday
  EXPECT_EQ(day_of_week(Date{2024, 5, 18}), 7);  // Saturday
}

// ------------------------------------------------------------- body text

TEST(Body, SearchingStepsOverWholeGbkCharacters) {
  // \x81| is one double-byte character whose second byte is "|".
  const std::string text = "a\x81|b|c";
  // The bytes are a, the pair \x81 and |, b, then the real separator at offset 4. A plain byte
  // search would stop at offset 2, inside the double-byte character.
  EXPECT_EQ(gbk_find(text, "|"), 4u);
  std::vector<std::string_view> p = split_pieces(text, "|");
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0], "a\x81|b");
  EXPECT_EQ(p[1], "c");
  // "成功率" inside a longer run of Chinese text, and a "%" that would only
  // match as a second byte is not there (GBK second bytes are 0x40 and up).
  EXPECT_EQ(ExtractBetween("上榜后1日买入成功率41.18%", "成功率", "%"), "41.18");
  // A marker spanning two characters' bytes does not match: the bytes
  // "\xB3\xC9" begin at the second byte of "\x81\xB3".
  EXPECT_EQ(gbk_find("\x81\xB3\xC9\xB9\xA6", "\xB3\xC9"), std::string_view::npos);
  EXPECT_EQ(gbk_find("x\xB3\xC9", "\xB3\xC9"), 1u);
  // A lone lead byte at the end is one character.
  EXPECT_EQ(gbk_find("ab\x81", "\x81"), 2u);
}

// The result runs from the first start marker to the first end marker after it. A missing marker
// and an empty span both give an empty text, so a caller cannot tell them apart. In the last row
// the second "[" is ordinary text.
TEST(Body, ExtractBetweenMarkers) {
  struct Case {
    const char* text;
    const char* want;
  } cases[] = {
      {"x[abc]y", "abc"},
      {"x[]y", ""},
      {"x[abc", ""},          // no end marker after the start
      {"]x[abc]y[def]", "abc"},  // the end marker before the start does not count
      {"abc]", ""},           // no start marker
      {"[a[b]c]", "a[b"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExtractBetween(c.text, "[", "]"), c.want) << c.text;
  // With the real markers the span is the bare number, with no quote, colon or comma left for the
  // number reader to stumble over.
  EXPECT_EQ(ExtractBetween("TotalPage\":3,\"ConsumeMSecond\":0", kPageCountStart, kPageCountEnd), "3");
}

// A separator at the very end adds no empty piece, while a leading or doubled one does, so "|"
// gives one empty piece and "||" two. This matters for records: one whose last field is empty
// counts one field fewer.
TEST(Body, SplittingRules) {
  struct Case {
    const char* text;
    std::vector<std::string> want;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a|b", {"a", "b"}},
      {"a||b", {"a", "", "b"}},
      {"a|b|", {"a", "b"}},
      {"|a", {"", "a"}},
      {"|", {""}},
      {"||", {"", ""}},
  };
  for (const Case& c : cases) {
    std::vector<std::string_view> got = split_pieces(c.text, "|");
    // Copied into strings because a vector of views cannot be compared with the vector of strings
    // in want.
    std::vector<std::string> g(got.begin(), got.end());
    EXPECT_EQ(g, c.want) << c.text;
  }
  // The separator includes the closing quote, the comma and the next opening quote, so the pieces
  // come out without quotes.
  std::vector<std::string_view> recs = split_pieces("r1\",\"r2\",\"r3", kRecordSeparator);
  ASSERT_EQ(recs.size(), 3u);
  EXPECT_EQ(recs[2], "r3");
}

// The longest number at the start of the text counts and the rest is ignored: "0x10" reads as its
// leading 0, and "3e" as 3 because no digits follow the exponent letter. Leading blanks are not
// skipped, so " 5" gives 0.
TEST(Body, NumbersFromText) {
  struct Case {
    const char* text;
    double want;
  } cases[] = {
      {"12345678", 12345678},
      {"5000", 5000},
      {"-12.5x", -12.5},
      {"+3", 3},
      {"41.18%", 41.18},
      {".5", 0.5},
      {"7.", 7},
      {"1e3", 1000},
      {"2E-2", 0.02},
      {"3e", 3},
      {"abc", 0},
      {"", 0},
      {" 5", 0},
      {"-", 0},
      {".", 0},
      {"--5", 0},
      {"inf", 0},
      {"nan", 0},
      {"0x10", 0},
      {"\xA3\xB1\xA3\xB2.\xA3\xB5", 12.5},  // full-width 1 2 . 5 (the point is ASCII)
      {"1e999", 0},                          // out of range: no usable number
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(read_number(c.text), c.want) << c.text;
  EXPECT_EQ(read_int("3"), 3);
  // Fractions are cut toward zero, 3.9 to 3 and -2.9 to -2, and a value too large for int stops at
  // the largest int.
  EXPECT_EQ(read_int("3.9"), 3);
  EXPECT_EQ(read_int("-2.9"), -2);
  EXPECT_EQ(read_int("99999999999"), 2147483647);
  EXPECT_EQ(read_int("x"), 0);
}

// Fields are divided by 10000 and rounded to two decimals. 49 gives 0.0049 and so 0, while 50
// gives 0.005, a half, which goes up to 0.01. The text form drops trailing zeros, and the last row
// shows it keeping 13 significant digits, one decimal fewer than the rounded value has.
TEST(Body, RoundingHalfAwayFromZeroAndTheEntryNumberForm) {
  struct Case {
    double field;
    double want;
    const char* text;
  } cases[] = {
      {12345, 1.23, "1.23"},     {12350, 1.24, "1.24"},          {12355, 1.24, "1.24"},
      {-12355, -1.24, "-1.24"},  {49, 0, "0"},                   {50, 0.01, "0.01"},
      {12345678, 1234.57, "1234.57"}, {5000, 0.5, "0.5"},        {-123000, -12.3, "-12.3"},
      {1234567890123456.0, 123456789012.35, "123456789012.4"},
  };
  for (const Case& c : cases) {
    double r = round2(c.field / 10000.0);
    EXPECT_DOUBLE_EQ(r, c.want) << c.field;
    EXPECT_EQ(number_text(r), c.text) << c.field;
  }
}

// A record of n fields: code, field 6 and field 44 given, the rest filler.
std::string record(const std::string& code, const std::string& f6, const std::string& f44,
                   int n = 44) {
  std::string r;
  // With n = 43 the loop ends before f44 is placed, so the record lacks that field altogether.
  // With n = 44 and an empty f44 the text ends in a separator.
  for (int i = 1; i <= n; ++i) {
    if (i > 1) r += "|";
    if (i == 1) r += code;
    else if (i == 6) r += f6;
    else if (i == 44) r += f44;
    else r += "f" + std::to_string(i);
  }
  return r;
}

// Builds an answer in the interface's form. total_pages is independent of the records given, so a
// test can claim more pages than it supplies. Without records the array still holds one empty
// text, from which parse_page must make no entry.
std::string page(const std::vector<std::string>& records, int total_pages = 1) {
  std::string s = "{\"Message\":\"\",\"Status\":0,\"Data\":[{\"TableName\":\"RptLhb\",\"TotalPage\":" +
                  std::to_string(total_pages) +
                  ",\"ConsumeMSecond\":3,\"SplitSymbol\":\"|\",\"FieldName\":\"SCode,SName,JGJMMoney,DP\","
                  "\"Data\":[\"";
  // Writes the quote, comma and quote between records, the same text that split_pieces is given as
  // kRecordSeparator.
  for (size_t i = 0; i < records.size(); ++i) s += (i ? "\",\"" : "") + records[i];
  return s + "\"]}]}";
}

TEST(Body, EntriesOfAPage) {
  std::vector<std::string> out;
  parse_page(page({record("600000", "12345678", "买入后成功率41.18%，共17次"),
                   record("000001", "5000", "无"),                   // no rate
                   record("300750", "abc", "成功率12%"),             // field 6 not a number
                   record("600519", "1", "成功率1%", 43),             // 43 fields: skipped
                   record("601318", "1", "", 44),                    // empty last field: skipped
                   record("002594", "-12355", "成功率7.5%", 45)}),   // more fields are fine
             &out);
  // An entry is the code, field 6 over 10000 and the rate, joined by blanks. 12345678 becomes
  // 1234.57 and -12355 becomes -1.24. Without a rate the second blank stays, as in "000001 0.5 ",
  // and such an entry has two words.
  std::vector<std::string> want = {"600000 1234.57 41.18", "000001 0.5 ", "300750 0 12",
                                   "002594 -1.24 7.5"};
  EXPECT_EQ(out, want);
  EXPECT_EQ(page_count_of(page({}, 3)), 3);
  EXPECT_EQ(page_count_of(page({}, 0)), 0);
  // Negative, missing and unreadable counts all become 0, which LoadEntryList takes as a day
  // without a list and walks past.
  EXPECT_EQ(page_count_of("TotalPage\":-4,\"ConsumeMSecond\""), 0);
  EXPECT_EQ(page_count_of("no markers"), 0);
  EXPECT_EQ(page_count_of(""), 0);
  out.clear();
  // parse_page adds to the vector it is given, so an answer without records must leave it as it
  // was.
  parse_page("no record array", &out);
  parse_page("", &out);
  EXPECT_TRUE(out.empty());
}

TEST(Body, RequestTargetAndHostSetting) {
  // The same date stands at both ends of the range, so a request covers one day. With 200 records
  // a page, the bound of 100 pages gives the 20,000 records named beside kMaxPages.
  EXPECT_EQ(request_target("qorvlantu", "2024-05-14", 1),
            "//EM_DataCenter_V3/api/LHBGGDRTJ/GetLHBGGDRTJ?tkn=qorvlantu&mkt=0&dateNum=&"
            "startDateTime=2024-05-14&endDateTime=2024-05-14&sortRule=1&sortColumn=&pageNum=1&"
            "pageSize=200&cfg=lhbggdrtj");
  // A configured token cannot add keys or cut the query.
  std::string t = request_target("a&pageNum=9#x y", "2024-05-14", 3);
  EXPECT_NE(t.find("tkn=a%26pageNum%3D9%23x%20y&mkt=0"), std::string::npos) << t;
  // The real page number keeps its own key, although the token itself contains the text pageNum=9.
  EXPECT_NE(t.find("&pageNum=3&"), std::string::npos);

  struct Case {
    const char* text;
    bool ok;
    const char* host;
    int port;
  } cases[] = {
      {"datacenter.example.com", true, "datacenter.example.com", 80},
      {"127.0.0.1:8080", true, "127.0.0.1", 8080},
      {"h:65535", true, "h", 65535},
      {"", false, "", 0},
      {"h:", false, "", 0},
      {"h:0", false, "", 0},
      {"h:65536", false, "", 0},
      {"h:80x", false, "", 0},
      {":80", false, "", 0},
      {"a b", false, "", 0},
      {"h/path", false, "", 0},
      {"user@h", false, "", 0},
  };
  // The port is 80 when none is given and otherwise must be all digits from 1 to 65535. An empty
  // host, or one with a blank, a slash or an @, is refused.
  for (const Case& c : cases) {
    std::string host = "?";
    int port = -1;
    EXPECT_EQ(parse_host_setting(c.text, &host, &port), c.ok) << c.text;
    // The outputs are compared only after success; the test fixes nothing about what a refused
    // setting leaves in them.
    if (c.ok) {
      EXPECT_EQ(host, c.host);
      EXPECT_EQ(port, c.port);
    }
  }
}

// ------------------------------------------------------------ entry list

TEST(EntryList, AnswersByModeFirstMatchAndWordCounts) {
  std::vector<std::string> texts = {
      "600000 1234.57 41.18", "600000 9 9",     // a duplicate: the first answers
      "000001 0.5 ",                             // no rate: two words
      "000001 7 33",                             // a later entry answers mode 3
      "sh600010 1 1",  "abc123 2 2", " 5 5",     // an empty code
  };
  EntryList list;
  for (const auto& t : texts) list.append(t);
  // Mode 1 gives 1 for a listed code, mode 2 the second word and mode 3 the third; any other mode
  // gives 0. An entry that lacks the word asked for is passed over, so 000001 in mode 3 gets 33
  // from the later entry. Codes must match in full and in case: neither 60000 nor SH600010 is
  // found.
  struct Case {
    const char* code;
    int mode;
    double want;
  } cases[] = {
      {"600000", 1, 1},     {"600000", 2, 1234.57}, {"600000", 3, 41.18},
      {"000001", 1, 1},     {"000001", 2, 0.5},     {"000001", 3, 33},
      {"600000", 0, 0},     {"600000", 4, 0},       {"600000", -1, 0},
      {"600010", 1, 0},     {"SH600010", 1, 0},     {"sh600010", 1, 1},
      {"ABC123", 1, 0},     {"abc123", 2, 2},       {"60000", 1, 0},
      {"6000000", 1, 0},    {"", 2, 5},             {"999999", 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(list.answer(c.code, c.mode), c.want) << c.code << " " << c.mode;
    // Both ways of answering are held to the same table, so answer and answer_by_walk must agree
    // on every row.
    EXPECT_DOUBLE_EQ(answer_by_walk(texts, c.code, c.mode), c.want) << c.code << " " << c.mode;
  }
  EXPECT_EQ(list.size(), texts.size());
  // The list gives the text back unchanged, the blank at its end included.
  EXPECT_EQ(list.at(2), "000001 0.5 ");
}

// --------------------------------------------------------------- loading

// The interface as a table: date -> pages (page 1 also answers the probe);
// dates not in the table answer with 0 pages; unreachable answers nothing.
class FakeSource : public PageSource {
 public:
  // Each date maps to its pages, and each page to its records.
  std::map<std::string, std::vector<std::vector<std::string>>> days;
  bool unreachable = false;
  // A value of 0 or more replaces the true number of pages in every answer for a date in the
  // table.
  int total_pages_override = -1;
  std::vector<std::string> asked;  // "date p"
  FetchResult FetchPage(const std::string& date, int p) override {
    // Noted before the reachability check, so requests that get no answer are counted as well.
    asked.push_back(date + " " + std::to_string(p));
    FetchResult r;
    // A default FetchResult has answered false, which the loader takes as no HTTP answer at all.
    if (unreachable) return r;
    r.answered = true;
    auto it = days.find(date);
    if (it == days.end()) {
      r.text = page({}, 0);
      return r;
    }
    int total = total_pages_override >= 0 ? total_pages_override : static_cast<int>(it->second.size());
    // A page past the stored ones still answers, with the claimed total but no records. The test
    // of the page bound relies on this.
    if (p >= 1 && p <= static_cast<int>(it->second.size())) r.text = page(it->second[p - 1], total);
    else r.text = page({}, total);
    return r;
  }
};

TEST(Load, PagesInOrderAfterTheProbe) {
  FakeSource src;
  src.days["2024-05-14"] = {{record("600000", "10000", "成功率1%")},
                            {record("600001", "20000", "成功率2%")},
                            {record("600002", "30000", "成功率3%")}};
  std::string date = "2024-05-14";
  EntryList list;
  EXPECT_EQ(LoadEntryList(src, &date, &list), LoadEnd::kLoaded);
  // Page 1 is asked twice: the probe takes only the count from it, and the loop then reads its
  // records.
  std::vector<std::string> want = {"2024-05-14 1", "2024-05-14 1", "2024-05-14 2", "2024-05-14 3"};
  EXPECT_EQ(src.asked, want);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list.at(0), "600000 1 1");
  EXPECT_EQ(list.at(2), "600002 3 3");
  EXPECT_EQ(date, "2024-05-14");
}

TEST(Load, WalksBackAndKeepsTheDayWithAList) {
  FakeSource src;
  src.days["2024-05-10"] = {{record("600000", "10000", "成功率1%")}};
  std::string date = "2024-05-12";
  EntryList list;
  EXPECT_EQ(LoadEntryList(src, &date, &list), LoadEnd::kLoaded);
  // Two days answer with 0 pages. The third has one page, so it is probed and then read, and the
  // date stays there.
  std::vector<std::string> want = {"2024-05-12 1", "2024-05-11 1", "2024-05-10 1", "2024-05-10 1"};
  EXPECT_EQ(src.asked, want);
  EXPECT_EQ(date, "2024-05-10");
}

TEST(Load, GivesUpAfterTenProbesAndPutsTheDateBack) {
  FakeSource src;
  src.days["2024-05-01"] = {{record("600000", "1", "成功率1%")}};  // eleven days back
  std::string date = "2024-05-12";
  EntryList list;
  EXPECT_EQ(LoadEntryList(src, &date, &list), LoadEnd::kNoList);
  ASSERT_EQ(src.asked.size(), 10u);
  EXPECT_EQ(src.asked.front(), "2024-05-12 1");
  // Ten probes starting at the 12th end at the 3rd, so the list of the 1st is never reached.
  EXPECT_EQ(src.asked.back(), "2024-05-03 1");
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(date, "2024-05-12");
}

TEST(Load, PagesWithoutEntriesLeaveTheListEmptyAndTheDateAsItWas) {
  FakeSource src;
  // The day claims one page, so the walk stops here, but its only record has 43 fields and gives
  // no entry. The load ends without trying earlier days, and the date goes back from the 11th to
  // the 12th.
  src.days["2024-05-11"] = {{record("600000", "1", "x", 43)}};
  std::string date = "2024-05-12";
  EntryList list;
  EXPECT_EQ(LoadEntryList(src, &date, &list), LoadEnd::kNoList);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(date, "2024-05-12");
}

TEST(Load, AnUnreachableInterfaceEndsTheLoadAtOnce) {
  FakeSource src;
  src.unreachable = true;
  std::string date = "2024-05-12";
  EntryList list;
  EXPECT_EQ(LoadEntryList(src, &date, &list), LoadEnd::kUnreachable);
  // The first probe gets no answer, so no earlier day is asked for.
  EXPECT_EQ(src.asked.size(), 1u);
  EXPECT_EQ(date, "2024-05-12");
}

TEST(Load, AHugePageCountIsBounded) {
  FakeSource src;
  src.days["2024-05-12"] = {{record("600000", "1", "成功率1%")}};
  src.total_pages_override = 2000000000;
  std::string date = "2024-05-12";
  EntryList list;
  EXPECT_EQ(LoadEntryList(src, &date, &list), LoadEnd::kLoaded);
  // The claimed two billion pages are cut to 100, which makes 101 requests with the probe. Pages 2
  // to 100 are empty here, so the list ends with the one entry of page 1.
  EXPECT_EQ(src.asked.size(), 1u + kMaxPages);
  EXPECT_EQ(list.size(), 1u);
}

// -------------------------------------------------------------- SORTING

class FakePlatform : public Platform {
 public:
  FakeSource* source = nullptr;  // null: no interface configured
  // The clock moves only when a test changes it, so the wait can be tested to the millisecond.
  uint64_t now = 1000;
  int opened = 0;
  uint64_t now_ms() override { return now; }
  std::unique_ptr<PageSource> open_source() override {
    ++opened;
    if (!source) return nullptr;
    // Hand out a view of the test's source.
    struct View : PageSource {
      FakeSource* s;
      explicit View(FakeSource* f) : s(f) {}
      FetchResult FetchPage(const std::string& d, int p) override { return s->FetchPage(d, p); }
    };
    // The loader owns the source it opens and destroys it when the load ends. It is given this
    // small forwarder, so the test's FakeSource and its log of requests live on.
    return std::unique_ptr<PageSource>(new View(source));
  }
};

// One host call whose record points into this object, so a Call must stay in place once it is
// built.
struct Call {
  char label[16] = {};
  std::vector<float> result;
  std::vector<float> p1;
  tagCALCINFO ci{};
  Call(const char* code, int count, std::vector<float> arg1, int start = -1) {
    // At most 15 characters are copied into the zeroed array, so the text keeps its terminating
    // NUL.
    std::strncpy(label, code, sizeof label - 1);
    // No case expects -7 as an answer, so a slot that still holds it was not written.
    result.assign(static_cast<size_t>(count), -7.0f);
    p1 = std::move(arg1);
    ci.label = label;
    ci.count = count;
    ci.result = result.empty() ? nullptr : result.data();
    // Without values the pointer is null; GetParam then gives 0, a mode that answers 0.
    ci.param1 = p1.empty() ? nullptr : p1.data();
    ci.param1_start = start;
  }
};

TEST(Sorting, ModesAndArgumentForms) {
  FakeSource src;
  src.days["2024-05-14"] = {{record("600000", "12345678", "成功率41.18%"),
                             record("000001", "5000", "无")}};
  FakePlatform plat;
  plat.source = &src;
  // All the cases share these values, so the first call loads the list and the rest find it ready.
  Qumat q;
  q.trading_date = "2024-05-14";
  struct Case {
    const char* code;
    std::vector<float> arg;
    int start;
    float want;
  } cases[] = {
      {"600000", {1}, -1, 1},         {"600000", {2}, -1, 1234.57f}, {"600000", {3}, -1, 41.18f},
      {"600000", {2.9f}, -1, 1234.57f}, {"600000", {-0.5f}, -1, 0},  {"600000", {0}, -1, 0},
      {"600000", {4}, -1, 0},         {"600000", {-1}, -1, 0},       {"600000", {}, -1, 0},
      {"000001", {2}, -1, 0.5f},      {"000001", {3}, -1, 0},        {"600001", {1}, -1, 0},
      {"600000", {NAN}, -1, 0},       {"600000", {INFINITY}, -1, 0},
      // A series: its first valid value selects the mode.
      {"600000", {9, 3, 1}, 1, 41.18f},
      // A first valid index at or past the last bar: no valid value.
      {"600000", {2, 2, 2}, 3, 0},    {"600000", {2, 2, 2}, 8, 0},
  };
  for (const Case& c : cases) {
    Call call(c.code, 3, c.arg, c.start);
    EXPECT_EQ(SortingImpl(&call.ci, &q, &plat), 0);
    // 2.9 is cut to mode 2, and infinity becomes the largest int, which is no mode. In the series
    // {9, 3, 1} with start 1, the first valid value is 3, which selects the rate.
    EXPECT_FLOAT_EQ(call.result[2], c.want) << c.code << " start " << c.start;
    EXPECT_EQ(call.result[0], -7.0f);
    EXPECT_EQ(call.result[1], -7.0f);
  }
  // One load for all of them: probe and one page.
  EXPECT_EQ(src.asked.size(), 2u);
  EXPECT_EQ(plat.opened, 1);
}

TEST(Sorting, NoBarsWritesNothingButStillLoads) {
  FakeSource src;
  src.days["2024-05-14"] = {{record("600000", "1", "成功率1%")}};
  FakePlatform plat;
  plat.source = &src;
  Qumat q;
  q.trading_date = "2024-05-14";
  // With no bars the last index is -1 and the result pointer is null, so nothing may be written;
  // the list is fetched all the same.
  Call call("600000", 0, {1});
  EXPECT_EQ(SortingImpl(&call.ci, &q, &plat), 0);
  EXPECT_EQ(q.entry_list.size(), 1u);
}

TEST(Sorting, NoInterfaceConfiguredAnswersZeroAndAsksAgainNextCall) {
  FakePlatform plat;
  Qumat q;
  q.trading_date = "2024-05-14";
  Call call("600000", 2, {1});
  EXPECT_EQ(SortingImpl(&call.ci, &q, &plat), 0);
  EXPECT_EQ(call.result[1], 0.0f);
  // A missing interface sets no wait, unlike an unreachable one, so this second call opens the
  // source again at once.
  EXPECT_EQ(SortingImpl(&call.ci, &q, &plat), 0);
  EXPECT_EQ(plat.opened, 2);  // settings read afresh: an edit takes effect
  EXPECT_EQ(q.trading_date, "2024-05-14");
}

TEST(Sorting, AnUnreachableInterfaceIsLeftAloneForAMinute) {
  FakeSource src;
  src.unreachable = true;
  FakePlatform plat;
  plat.source = &src;
  Qumat q;
  q.trading_date = "2024-05-14";
  Call call("600000", 2, {1});
  SortingImpl(&call.ci, &q, &plat);
  EXPECT_EQ(src.asked.size(), 1u);
  // The failed load at tick 1000 sets the retry to 61000. At 60999 the call returns without a
  // request, and at 61000 exactly, one tick on, loading is allowed again.
  plat.now += kRetryWaitMs - 1;
  SortingImpl(&call.ci, &q, &plat);
  EXPECT_EQ(src.asked.size(), 1u);
  EXPECT_EQ(call.result[1], 0.0f);
  // After the wait a load runs again, and now finds the list.
  plat.now += 1;
  src.unreachable = false;
  src.days["2024-05-14"] = {{record("600000", "1", "成功率1%")}};
  SortingImpl(&call.ci, &q, &plat);
  EXPECT_EQ(call.result[1], 1.0f);
  // The failed probe, the new probe and its one page make three.
  EXPECT_EQ(src.asked.size(), 3u);
}

TEST(Sorting, ALoadWithoutAListIsTriedAgainFromTheSameDate) {
  FakeSource src;
  FakePlatform plat;
  plat.source = &src;
  Qumat q;
  q.trading_date = "2024-05-14";
  Call call("600000", 1, {1});
  SortingImpl(&call.ci, &q, &plat);
  // Ten probes were answered but found no list. That sets no wait, so the next call loads at once,
  // from the restored date: requests 11 and 12 are the 14th and the 13th.
  ASSERT_EQ(src.asked.size(), 10u);
  EXPECT_EQ(q.trading_date, "2024-05-14");
  src.days["2024-05-13"] = {{record("600000", "1", "成功率1%")}};
  SortingImpl(&call.ci, &q, &plat);
  EXPECT_EQ(src.asked[10], "2024-05-14 1");
  EXPECT_EQ(src.asked[11], "2024-05-13 1");
  EXPECT_EQ(q.trading_date, "2024-05-13");
  EXPECT_EQ(call.result[0], 1.0f);
}

TEST(Sorting, ModeIsTruncatedTowardZero) {
  EXPECT_EQ(mode_of(2.9f), 2);
  EXPECT_EQ(mode_of(-0.5f), 0);
  EXPECT_EQ(mode_of(-2.9f), -2);
  EXPECT_EQ(mode_of(NAN), 0);
  // Values beyond int are held at its ends, because converting such a float directly is undefined
  // in C++.
  EXPECT_EQ(mode_of(1e20f), 2147483647);
  EXPECT_EQ(mode_of(-1e20f), -2147483647 - 1);
}

}  // namespace
}  // namespace qm
