// The file inspector on small fixtures: each kind decodes its records, and a
// damaged file is shown as far as it makes sense and reported with the byte
// offset where it stops; no prefix of a file can make a decoder misbehave.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "cli/dump.h"
#include "host/testing/text_has.h"

namespace {

using cli::DumpKind;
using cli::DumpOptions;

// The fixtures are built in memory by chained appends and handed to cli::dump_bytes as strings, so
// no test here reads a file. One builder per format lays out a small valid file, and the tests
// decode it whole, cut short, extended or with single bytes overwritten. The offsets expected for
// damage are sums of the field sizes in these builders, so a change to a builder's layout has to
// be carried into those numbers.
struct Writer {
  std::string b;
  Writer& i32(int32_t v) {
    // Appends the value's bytes as they lie in memory, so the fixtures are little-endian on a
    // little-endian machine: 0x1234 becomes 34 12 00 00.
    b.append(reinterpret_cast<const char*>(&v), 4);
    return *this;
  }
  Writer& f32(float v) {
    b.append(reinterpret_cast<const char*>(&v), 4);
    return *this;
  }
  Writer& f64(double v) {
    b.append(reinterpret_cast<const char*>(&v), 8);
    return *this;
  }
  // Writes exactly n bytes, cutting longer text and filling shorter text with NULs. Text that
  // fills the field, such as SH600000 in 8 bytes, has no terminator, so a decoder must stop at the
  // field's width.
  Writer& text(const std::string& s, size_t n) {
    std::string f = s.substr(0, n);
    f.resize(n, '\0');
    b += f;
    return *this;
  }
  Writer& zeros(size_t n) {
    b.append(n, '\0');
    return *this;
  }
};

cli::DumpResult dump(const std::string& bytes, DumpKind k, bool csv = false, std::string code = "") {
  DumpOptions o;
  o.csv = csv;
  o.code = code;
  return cli::dump_bytes(bytes, k, o);
}

using th::has;

// A 4-byte magic and three entries of 12 bytes, 40 bytes in all; the second entry begins at 16.
std::string block_file() {
  return Writer().i32(static_cast<int32_t>(0xFF5100A5u)).text("SH600000", 8).i32(0)
      .text("HK00700", 8).i32(0).text("SZ000001", 8).i32(0).b;
}

// Three records of 8 bytes, a day and a value. The days are midnights in UTC, 86400 seconds apart,
// and the last value is 0, which must still show as a record.
std::string data_file() {
  return Writer().i32(1704153600).f32(9.95f).i32(1704240000).f32(10.05f).i32(1704326400).f32(0).b;
}

// An 8-byte head with the number of kinds at offset 4, two kinds of 146 bytes, a 4-byte field,
// then two history records of 52 bytes from offset 304 on. The second record names a kind that the
// table lacks, which must be shown and not taken for damage.
std::string alert_file() {
  Writer w;
  w.i32(0x1234).i32(2);
  w.i32(0).text("突破", 24).zeros(118);
  w.i32(0).text("放量", 24).zeros(118);
  w.i32(0x55);
  // The dump must show this time as 09:30, eight hours ahead of UTC. The times in the hst fixture
  // are expected without such a shift.
  w.text("SH600000", 16).i32(1709256600).zeros(8).text("放量", 24);       // 2024-03-01 01:30 UTC
  w.text("SZ000001", 16).i32(1709260200).zeros(8).text("未知类型", 24);
  return w.b;
}

// A header of 520 bytes and entries of 44, so the second entry begins at 564.
std::string account_file() {
  Writer w;
  w.zeros(520);
  w.zeros(2).text("600000", 10).i32(2).i32(1709256600).f64(10.5).f64(5250).f64(0.001);
  w.zeros(2).text("000001", 10).i32(3).i32(1709343000).f64(9.8).f64(980).f64(0);
  return w.b;
}

// The count at offset 8 is separate from the number of records written, so a header can claim more
// than the file holds. Records are 320 bytes from offset 17574 on. Byte 271 is read as signed: the
// default 0xFF must show as -1.
std::string stkinfo70(int32_t count, int records, unsigned char label = 0xFF) {
  Writer w;
  w.zeros(8).i32(count).zeros(17574 - 12);
  for (int i = 0; i < records; ++i) {
    std::string rec(320, '\0');
    std::string code = i == 0 ? "600000" : "600004";
    std::memcpy(&rec[0], code.data(), code.size());
    rec[271] = static_cast<char>(i == 0 ? label : 7);
    w.b += rec;
  }
  return w.b;
}

// The header takes 148 bytes and each record 44. Prices are stored as open, low, high, close,
// while the dump lists high before low. The record of zero prices is expected as the end record
// and still counts among the three.
std::string hst_file() {
  Writer w;
  w.i32(400).text("(C)opyright 2003, MetaQuotes Software Corp.", 64).text("SH600000", 12)
      .i32(1440).i32(2).i32(0).i32(0).zeros(52);
  w.i32(1704153600).f64(10.0).f64(9.94).f64(10.07).f64(9.95).f64(190478);
  w.i32(1704240000).f64(9.95).f64(9.89).f64(10.06).f64(10.05).f64(183021);
  w.i32(1704326400).f64(0).f64(0).f64(0).f64(0).f64(0);
  return w.b;
}

TEST(Dump, EachKindDecodesItsRecords) {
  struct Case {
    const char* what;
    std::string bytes;
    DumpKind kind;
    std::string code;
    std::vector<std::string> shows;
  } cases[] = {
      {"block", block_file(), DumpKind::kBlock, "", {"A5 00 51 FF（BLOCK_MAGIC）", "3 项", "SH600000", "HK00700", "SZ000001"}},
      {"data", data_file(), DumpKind::kData, "", {"3 条记录", "2024-01-02", "9.95", "2024-01-04"}},
      {"floats", Writer().f32(1.5f).f32(2.5f).f32(3.5f).b, DumpKind::kFloats, "", {"3 个数", "1.5", "3.5"}},
      {"fb", Writer().i32(1709251200).i32(41).f32(1234.5f).b, DumpKind::kFb, "", {"2024-03-01", "41", "1234.5"}},
      {"alert", alert_file(), DumpKind::kAlert, "",
       {"预警类型 2 种", "历史记录 2 条", "突破", "SH600000", "2024-03-01 09:30:00", "放量（2）", "未知类型（3）"}},
      {"account", account_file(), DumpKind::kAccount, "", {"2 条记录", "600000", "2024-03-01 09:30:00", "10.5", "5250", "000001"}},
      {"stkinfo", stkinfo70(2, 2), DumpKind::kStkinfo70, "", {"2 条记录", "600000", "标记字节   -1", "600004", "标记字节    7"}},
      {"stkinfo by code", stkinfo70(2, 2), DumpKind::kStkinfo70, "600004", {"600004", "标记字节    7", " 36 30 30 30 30 34"}},
      {"hst", hst_file(), DumpKind::kHst, "",
       {"版本 400", "符号 SH600000", "周期 1440 分钟", "小数位 2", "3 条记录", "2024-01-02 00:00:00", "10.07", "190478", "（结束记录）"}},
  };
  for (const Case& c : cases) {
    cli::DumpResult r = dump(c.bytes, c.kind, false, c.code);
    // -1 means that the whole file decoded; otherwise damaged_at is a byte offset.
    EXPECT_EQ(r.damaged_at, -1) << c.what << ": " << r.reason;
    for (const std::string& s : c.shows) EXPECT_TRUE(has(r.text, s)) << c.what << " lacks " << s << "\n" << r.text;
  }
  // A code filter shows only that security.
  EXPECT_FALSE(has(dump(stkinfo70(2, 2), DumpKind::kStkinfo70, false, "600004").text, "600000 "));
  // A code that matches nothing must be named in the output, so that the user doesn't face an
  // empty listing.
  EXPECT_TRUE(has(dump(stkinfo70(2, 2), DumpKind::kStkinfo70, false, "000002").text, "没有代码 000002"));
  // The filter here is shorter than a code; the test asks only that the entry not beginning with
  // it stays out.
  EXPECT_FALSE(has(dump(account_file(), DumpKind::kAccount, false, "6000").text, "000001"));
}

TEST(Dump, CsvHasAHeaderAndOneRowPerRecord) {
  cli::DumpResult r = dump(data_file(), DumpKind::kData, true);
  // The whole text is compared, which fixes the column names, the index starting at 1 and the line
  // ends.
  EXPECT_EQ(r.text,
            "index,day,date,value\n1,1704153600,2024-01-02,9.95\n2,1704240000,2024-01-03,10.05\n"
            "3,1704326400,2024-01-04,0\n");
  r = dump(block_file(), DumpKind::kBlock, true);
  EXPECT_EQ(r.text, "index,code,reserved\n1,SH600000,0\n2,HK00700,0\n3,SZ000001,0\n");
  r = dump(hst_file(), DumpKind::kHst, true);
  EXPECT_TRUE(has(r.text, "index,time,time_text,open,high,low,close,volume\n"));
  EXPECT_TRUE(has(r.text, "1,1704153600,2024-01-02 00:00:00,10,10.07,9.94,9.95,190478\n"));
  // Prices that Save2Mt4 widened from the host's floats read as those floats;
  // a true double keeps its digits.
  std::string widened = hst_file().substr(0, 148) +
                        Writer().i32(1704153600).f64(7.64f).f64(7.45f).f64(7.82f).f64(7.59f).f64(0.1234567891).b;
  // 7.64f widened to a double is about 7.63999987, so printing all its digits would not give 7.64.
  // The volume 0.1234567891 doesn't survive a trip through float and must keep its digits.
  EXPECT_TRUE(has(dump(widened, DumpKind::kHst, true).text, ",7.64,7.82,7.45,7.59,0.1234567891\n"));
}

TEST(Dump, DamageIsReportedAtTheOffsetWhereTheFileStopsMakingSense) {
  struct Case {
    const char* what;
    std::string bytes;
    DumpKind kind;
    // A torn record is reported at its own start, a field with an impossible value at that field,
    // a header that is too short at 0. The alert file cut in its second history record gives 8 +
    // 292 + 4 + 52 = 356; the negative next in the fb state gives 4, behind the day. Where the
    // count claims three records and two are held, the offset is the end of the file, 17574 + 640.
    long at;
    std::string still_shows;  // what was readable before the damage
  } cases[] = {
      {"block shorter than its header", "\xA5\x00", DumpKind::kBlock, 0, ""},
      {"block with a torn last entry", block_file() + "SH60", DumpKind::kBlock, 40, "SZ000001"},
      {"block entry that is not a code", block_file().substr(0, 16) + std::string("\x01\x02", 2) + std::string(10, '\0'),
       DumpKind::kBlock, 16, "SH600000"},
      {"data with a torn record", data_file() + "abc", DumpKind::kData, 24, "2024-01-04"},
      {"data day that is not a whole day", Writer().i32(1704153600).f32(1).i32(1704153601).f32(2).b, DumpKind::kData, 8,
       "2024-01-02"},
      {"floats with a torn value", Writer().f32(1).f32(2).b + "xy", DumpKind::kFloats, 8, ""},
      {"fb state too short", "0123456789", DumpKind::kFb, 0, ""},
      {"fb state with a negative next", Writer().i32(1709251200).i32(-3).f32(0).b, DumpKind::kFb, 4, ""},
      {"fb state with bytes behind it", Writer().i32(1709251200).i32(3).f32(0).b + "!", DumpKind::kFb, 12, ""},
      {"alert with 21 kinds", Writer().i32(0).i32(21).zeros(200).b, DumpKind::kAlert, 4, ""},
      {"alert with no kinds", Writer().i32(0).i32(0).b, DumpKind::kAlert, 4, ""},
      {"alert cut inside its kind table", alert_file().substr(0, 8 + 146 + 20), DumpKind::kAlert, 8 + 146, ""},
      {"alert cut inside a history record", alert_file().substr(0, alert_file().size() - 10), DumpKind::kAlert,
       8 + 292 + 4 + 52, "SH600000"},
      {"account shorter than its header", std::string(300, '\0'), DumpKind::kAccount, 0, ""},
      {"account with a torn entry", account_file().substr(0, 520 + 44 + 30), DumpKind::kAccount, 564, "600000"},
      {"stkinfo with more records claimed than held", stkinfo70(3, 2), DumpKind::kStkinfo70, 17574 + 640, "600004"},
      {"stkinfo with a negative count", stkinfo70(-1, 0), DumpKind::kStkinfo70, 8, ""},
      {"stkinfo with no room for the count", std::string(9, '\0'), DumpKind::kStkinfo70, 0, ""},
      {"hst of another version", [] { std::string b = hst_file(); b[0] = 1; return b; }(), DumpKind::kHst, 0, ""},
      {"hst going back in time",
       hst_file().substr(0, 148 + 44) + Writer().i32(1).f64(1).f64(1).f64(1).f64(1).f64(1).b, DumpKind::kHst, 192,
       "10.07"},
      {"hst with a torn record", hst_file().substr(0, 148 + 44 + 20), DumpKind::kHst, 192, "190478"},
      {"hst shorter than its header", std::string(100, '\0'), DumpKind::kHst, 0, ""},
  };
  for (const Case& c : cases) {
    cli::DumpResult r = dump(c.bytes, c.kind);
    EXPECT_EQ(r.damaged_at, c.at) << c.what << ": " << r.reason;
    EXPECT_FALSE(r.reason.empty()) << c.what;
    // An empty still_shows skips this check, for damage that leaves no readable record worth
    // looking for.
    if (!c.still_shows.empty()) {
      EXPECT_TRUE(has(r.text, c.still_shows)) << c.what << "\n" << r.text;
    }
  }
}

TEST(Dump, EveryPrefixOfAValidFileDecodesOrReportsDamageInsideIt) {
  struct Case {
    std::string bytes;
    DumpKind kind;
  } cases[] = {{block_file(), DumpKind::kBlock},   {data_file(), DumpKind::kData},
               {alert_file(), DumpKind::kAlert},   {account_file(), DumpKind::kAccount},
               {hst_file(), DumpKind::kHst},       {Writer().i32(1709251200).i32(1).f32(2).b, DumpKind::kFb},
               {stkinfo70(2, 2), DumpKind::kStkinfo70}};
  for (const Case& c : cases) {
    // Lengths up to 700 are all tried, which covers every cut of each fixture but the stkinfo one;
    // its 18214 bytes are sampled in steps of 37 from there.
    for (size_t n = 0; n <= c.bytes.size(); n += (n < 700 ? 1 : 37)) {
      for (bool csv : {false, true}) {
        cli::DumpResult r = dump(c.bytes.substr(0, n), c.kind, csv);
        // A cut between two records can leave a valid file, so -1 passes too. The offset may equal
        // n, the place where the next byte was wanted, but never lie beyond it.
        EXPECT_LE(r.damaged_at, static_cast<long>(n)) << n;
      }
    }
  }
}

TEST(Dump, CorruptedBytesAnywhereNeverLeadOutsideTheFile) {
  struct Case {
    std::string bytes;
    DumpKind kind;
  } cases[] = {{block_file(), DumpKind::kBlock},     {data_file(), DumpKind::kData},
               {alert_file(), DumpKind::kAlert},     {account_file(), DumpKind::kAccount},
               {hst_file(), DumpKind::kHst},         {stkinfo70(2, 2), DumpKind::kStkinfo70},
               {Writer().i32(1709251200).i32(1).f32(2).b, DumpKind::kFb}};
  for (const Case& c : cases) {
    // Counts, kinds and sizes live in the first bytes; records further on.
    for (size_t at = 0; at < c.bytes.size(); at += (at < 700 ? 1 : 101)) {
      // In the top byte of a 32-bit field these give a small, a huge and a negative number: the
      // alert file's count of 2 turns into 2130706434 with 0x7F at offset 7.
      for (unsigned char v : {0x00, 0x7F, 0xFF}) {
        // Starts from the intact bytes each time, so only one byte is ever wrong.
        std::string b = c.bytes;
        b[at] = static_cast<char>(v);
        // The offset picks the options: even ones ask for CSV, multiples of 3 filter by code. Any
        // six offsets in a row go through all four combinations.
        cli::DumpResult r = dump(b, c.kind, at % 2 == 0, at % 3 == 0 ? "600000" : "");
        EXPECT_LE(r.damaged_at, static_cast<long>(b.size())) << at;
      }
    }
  }
}

// The folder can outweigh the name: SH600000.dat is fb state under VORNEX_FB but a data file
// elsewhere. Outside such folders a .dat counts as data only when its name is a two-character
// market prefix and a full code, so SH.dat and SH6000_old.dat fall back to floats. Upper and lower
// case are equal, and both kinds of slash separate folders.
TEST(Dump, KindsFollowFileNames) {
  struct Case {
    const char* path;
    DumpKind kind;
  } cases[] = {
      {"D:\\dzh\\userdata\\block\\自选股3.BLK", DumpKind::kBlock},
      {"D:\\dzh\\userdata\\SelfData\\DATA12\\SH600000.dat", DumpKind::kData},
      {"D:\\dzh\\userdata\\SelfData\\VORNEX_FB\\SH600000.dat", DumpKind::kFb},
      {"D:\\dzh\\5.dat", DumpKind::kFloats},
      // A data file copied out of SelfData keeps its name.
      {"C:\\备份\\SH600000.dat", DumpKind::kData},
      {"hk00700.DAT", DumpKind::kData},
      {"B$900901.dat", DumpKind::kData},
      {"SH.dat", DumpKind::kFloats},
      {"SH6000_old.dat", DumpKind::kFloats},
      {"D:\\dzh\\userdata\\self\\ALERT.DAT", DumpKind::kAlert},
      {"D:\\dzh\\USERDATA\\SELF\\账户1.inv", DumpKind::kAccount},
      {"D:\\dzh\\data\\SH\\STKINFO70.DAT", DumpKind::kStkinfo70},
      {"/tmp/STKINFO60.DAT", DumpKind::kStkinfo60},
      {"C:\\MT4\\history\\SH6000001440.HST", DumpKind::kHst},
      {"notes.txt", DumpKind::kUnknown},
  };
  for (const Case& c : cases) EXPECT_EQ(cli::guess_dump_kind(c.path), c.kind) << c.path;
  DumpKind k;
  // The word stkinfo covers two layouts, so the path decides between them.
  ASSERT_TRUE(cli::parse_dump_kind("stkinfo", "x\\STKINFO60.DAT", &k));
  EXPECT_EQ(k, DumpKind::kStkinfo60);
  // A kind given by name holds even where the path's extension says nothing.
  ASSERT_TRUE(cli::parse_dump_kind("data", "x.bin", &k));
  EXPECT_EQ(k, DumpKind::kData);
  EXPECT_FALSE(cli::parse_dump_kind("blocks", "x", &k));
}

TEST(Dump, Stkinfo60RecordsLieBehindTheHostsTables) {
  Writer w;
  // The filler takes the 12 bytes already written into account, so the record starts at exactly
  // 11259470, the offset the dump must print.
  w.zeros(8).i32(1).zeros(11259470 - 12);
  std::string rec(273, '\0');
  std::memcpy(&rec[0], "000001", 6);
  // The label sits at byte 271 as in the other stkinfo layout, although this record is only 273
  // bytes long.
  rec[271] = 100;
  w.b += rec;
  cli::DumpResult r = dump(w.b, DumpKind::kStkinfo60, false, "000001");
  EXPECT_EQ(r.damaged_at, -1) << r.reason;
  EXPECT_TRUE(has(r.text, "标记字节  100"));
  EXPECT_TRUE(has(r.text, "第 11259470 字节"));
}

}  // namespace
