// The answer's text: markers, splitting, numbers, the entries of a page,
// the request target and the host setting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dragon/body.h"
#include "dragon/tests/fake_interface.h"

namespace qm {
namespace {

TEST(Body, SearchingStepsOverWholeGbkCharacters) {
  // \x81| is one double-byte character whose second byte is "|".
  const std::string text = "a\x81|b|c";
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
  EXPECT_EQ(ExtractBetween("TotalPage\":3,\"ConsumeMSecond\":0", kPageCountStart, kPageCountEnd), "3");
}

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
    std::vector<std::string> g(got.begin(), got.end());
    EXPECT_EQ(g, c.want) << c.text;
  }
  std::vector<std::string_view> recs = split_pieces("r1\",\"r2\",\"r3", kRecordSeparator);
  ASSERT_EQ(recs.size(), 3u);
  EXPECT_EQ(recs[2], "r3");
}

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
  EXPECT_EQ(read_int("3.9"), 3);
  EXPECT_EQ(read_int("-2.9"), -2);
  EXPECT_EQ(read_int("99999999999"), 2147483647);
  EXPECT_EQ(read_int("x"), 0);
}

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

TEST(Body, EntriesOfAPage) {
  std::vector<std::string> out;
  parse_page(page({record("600000", "12345678", "买入后成功率41.18%，共17次"),
                   record("000001", "5000", "无"),                   // no rate
                   record("300750", "abc", "成功率12%"),             // field 6 not a number
                   record("600519", "1", "成功率1%", 43),             // 43 fields: skipped
                   record("601318", "1", "", 44),                    // empty last field: skipped
                   record("002594", "-12355", "成功率7.5%", 45)}),   // more fields are fine
             &out);
  std::vector<std::string> want = {"600000 1234.57 41.18", "000001 0.5 ", "300750 0 12",
                                   "002594 -1.24 7.5"};
  EXPECT_EQ(out, want);
  EXPECT_EQ(page_count_of(page({}, 3)), 3);
  EXPECT_EQ(page_count_of(page({}, 0)), 0);
  EXPECT_EQ(page_count_of("TotalPage\":-4,\"ConsumeMSecond\""), 0);
  EXPECT_EQ(page_count_of("no markers"), 0);
  EXPECT_EQ(page_count_of(""), 0);
  out.clear();
  parse_page("no record array", &out);
  parse_page("", &out);
  EXPECT_TRUE(out.empty());
}

TEST(Body, RequestTargetAndHostSetting) {
  EXPECT_EQ(request_target("qorvlantu", "2024-05-14", 1),
            "//EM_DataCenter_V3/api/LHBGGDRTJ/GetLHBGGDRTJ?tkn=qorvlantu&mkt=0&dateNum=&"
            "startDateTime=2024-05-14&endDateTime=2024-05-14&sortRule=1&sortColumn=&pageNum=1&"
            "pageSize=200&cfg=lhbggdrtj");
  // A configured token cannot add keys or cut the query.
  std::string t = request_target("a&pageNum=9#x y", "2024-05-14", 3);
  EXPECT_NE(t.find("tkn=a%26pageNum%3D9%23x%20y&mkt=0"), std::string::npos) << t;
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
  for (const Case& c : cases) {
    std::string host = "?";
    int port = -1;
    EXPECT_EQ(parse_host_setting(c.text, &host, &port), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(host, c.host);
      EXPECT_EQ(port, c.port);
    }
  }
}

}  // namespace
}  // namespace qm
