// The imports on real files through FakeEnv (natively with the sanitizers,
// and under Wine): a data file imported equals what savedata leaves after
// one call per row, a block imported equals what save2blk leaves after one
// call per code, `dump --csv` output imported again gives the same bytes,
// and a bad line or a failed write changes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>
#include <iterator>
#include <fstream>
#include <string>
#include <vector>

#include "blocks/blocks.h"
#include "cli/dump.h"
#include "cli/import_block.h"
#include "cli/import_data.h"
#include "customdata/store.h"
#include "frame/file_dump.h"
#include "frame/paths.h"
#include "frame/testing/fake_env.h"
#include "frame/testing/files.h"
#include "host/call.h"
#include "host/messages.h"
#include "host/testing/text_has.h"

namespace {

namespace fs = std::filesystem;

using th::has;

// Midnight UTC of 2024-01-02, which is day 19724 of the epoch (19724 * 86400 = 1704153600). A
// stored day must be a whole multiple of 86400, so the cases reach later days by adding 86400 per
// day.
constexpr int32_t kJan2 = 1704153600;

// Gives each test an empty host folder tree on disk and a FakeEnv that maps the host's D: paths
// into it. A typical case builds a file through the export's own code, reads and removes it,
// builds it again through the import and compares the bytes. The removal matters because an import
// given neither merge nor replace refuses a data file that already holds records.
class Import : public ::testing::Test {
 protected:
  void SetUp() override {
    th::set_lang(th::Lang::kEnglish);  // the cases check the English texts
    // Made absolute so that the mapped paths do not depend on the working directory after this
    // point.
    root_ = fs::absolute("import-root").string();
    // Clears what an interrupted run may have left. An old SH600000.dat would turn a plain import
    // into a refusal.
    fs::remove_all(root_);
    // SelfData has to exist beforehand: an import makes the folder of its data set, but not
    // SelfData itself, as the last lock and write case shows.
    fs::create_directories(root_ + "/host/userdata/SelfData");
    fs::create_directories(root_ + "/host/userdata/block");
    // Has to be set before the first read, remove, import or export call, since they find their
    // files through env.
    env.fs_root = root_;
  }
  void TearDown() override {
    th::set_lang(th::Lang::kChinese);  // vxhost's default, as the other tests of this program expect
    fs::remove_all(root_);
  }

  // Takes the path as the host writes it. A file that does not exist reads as "<missing>", so a
  // test can check for absence with an ordinary string comparison.
  std::string read(const std::string& d_path) {
    return vx::testing::read_bytes(env.real_path(d_path.c_str())).value_or("<missing>");
  }
  // Clears a file between two ways of building it. Removing a file that is not there is no error.
  void remove(const std::string& d_path) { fs::remove(env.real_path(d_path.c_str())); }

  // For text that should parse. The check is EXPECT because a function that returns a value cannot
  // use ASSERT; after a failure the test goes on with whatever rows came back.
  std::vector<cli::DataRow> rows(const std::string& csv) {
    std::vector<cli::DataRow> out;
    std::string error;
    EXPECT_TRUE(cli::parse_data_rows(csv, "in.csv", &out, &error)) << error;
    return out;
  }
  std::vector<cli::CodeRow> codes(const std::string& text) {
    std::vector<cli::CodeRow> out;
    std::string error;
    EXPECT_TRUE(cli::parse_code_rows(text, "list.txt", &out, &error)) << error;
    return out;
  }
  // With the defaults the import neither merges nor replaces, and last = 0 sets no limit on the
  // rows. The code is fixed, so set 12 always lands in data12.
  cli::ImportResult import_data(long long set, const std::string& csv, bool merge = false, size_t last = 0,
                                bool replace = false) {
    cli::DataImport what;
    what.set = set;
    what.code = "600000";
    what.merge = merge;
    what.last = last;
    what.replace = replace;
    return cli::import_data(what, rows(csv));
  }
  // savedata on daily bars, once for the day of each bar.
  void savedata(long long set, const std::vector<std::pair<int32_t, float>>& calls) {
    // A failed ASSERT here leaves only this helper, not the test that called it, so later
    // comparisons in that test can fail as a consequence.
    for (const auto& [day, value] : calls) {
      th::Call c(th::daily_bars(day, {10}));
      c.number(value).arg2(static_cast<float>(set));
      ASSERT_EQ(vx::savedata_impl(c.record()), 0);
    }
  }

  // A new fixture object is made for each test, so a busy lock, a failing rename or an ini entry
  // set in one test does not reach the next.
  vx::FakeEnv env;
  std::string root_;
  // Paths as the host sees them. They must go through env.real_path before std::filesystem can use
  // them, which read() and remove() do.
  const std::string data12 = "D:\\host\\userdata\\SelfData\\DATA12\\SH600000.dat";
  const std::string block1 = "D:\\host\\userdata\\block\\自选股1.BLK";
};

// The values are compared exactly, not within a tolerance: the text 9.95 has to become the same
// float as the literal 9.95f. In the first case three spellings of a date, with a dash, a slash or
// no separator, give three consecutive days, and -3e2 gives -300.
TEST_F(Import, DataRowsInEveryFormTheFileMayTake) {
  struct Case {
    const char* what;
    std::string csv;
    std::vector<std::pair<int32_t, float>> want;  // day, value
  } cases[] = {
      {"no header", "2024-01-02,1.5\n2024/01/03,2\n20240104,-3e2\n", {{kJan2, 1.5f}, {kJan2 + 86400, 2}, {kJan2 + 172800, -300}}},
      {"date,value", "date,value\r\n2024-01-02,1.5\r\n", {{kJan2, 1.5f}}},
      {"Chinese header in another order", "值,日期\n7,2024-01-02\n", {{kJan2, 7}}},
      {"two columns of other names", "时间,收盘\n2024-01-02,8\n", {{kJan2, 8}}},
      {"a clock time counts for its day", "date,value\n2024-01-02 15:00,9\n", {{kJan2, 9}}},
      {"dump --csv output", "index,day,date,value\n1,1704153600,2024-01-02,9.95\n2,1704240000,2024-01-03,0\n",
       {{kJan2, 9.95f}, {kJan2 + 86400, 0}}},
      {"a day column alone", "day,value\n1704153600,4\n", {{kJan2, 4}}},
      {"pandas, dates in the unnamed index", ",ma5\n2024-01-02,1.5\n", {{kJan2, 1.5f}}},
      {"pandas, row numbers in the unnamed index", ",日期,ma5\n0,2024-01-02,1.5\n1,2024-01-03,2\n",
       {{kJan2, 1.5f}, {kJan2 + 86400, 2}}},
      {"pandas, the index as pandas names it read back", "Unnamed: 0,date,ma5\n0,2024-01-02,1.5\n", {{kJan2, 1.5f}}},
      {"tabs, a title and a footer", "600000 浦发银行 自编指标\n日期\t值\n2024/01/02\t3\n数据来源:自编\n", {{kJan2, 3}}},
      {"semicolons", "date;value\n2024-01-02;4\n", {{kJan2, 4}}},
      {"a date and an HHMM clock column", "日期,时间,值\n2024-01-02,1500,5\n", {{kJan2, 5}}},
  };
  for (const Case& c : cases) {
    std::vector<cli::DataRow> got = rows(c.csv);
    // ASSERT rather than EXPECT, because the loop below indexes c.want by the size of got.
    ASSERT_EQ(got.size(), c.want.size()) << c.what;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].day, c.want[i].first) << c.what;
      EXPECT_EQ(got[i].value, c.want[i].second) << c.what;
    }
  }
}

TEST_F(Import, EveryBadDataLineIsRefusedWithItsLine) {
  struct Case {
    std::string csv;
    std::string says;
  } cases[] = {
      {"date,value\n2024-01-02,1\n2024-02-30,2\n", "in.csv:3: '2024-02-30' is no such day"},
      {"date,value\n2024.01.02,1\n", "in.csv:2: cannot read the date"},
      {"2040-01-01,1\n", "in.csv:1: '2040-01-01' lies outside"},
      {"date,value\n2024-01-02,abc\n", "in.csv:2: the value 'abc' is not a finite number"},
      {"date,value\n2024-01-02,1e39\n", "in.csv:2: the value '1e39'"},
      {"date,value\n2024-01-02,inf\n", "in.csv:2: the value 'inf'"},
      {"date,value\n2024-01-02,\n", "in.csv:2: the value ''"},
      {"date,value\n2024-01-02,1,2\n", "in.csv:2: expected 2 fields, found 3"},
      {"2024-01-02,1,2\n", "in.csv:1: expected date,value"},
      {"index,day,date,value\n1,1704153601,2024-01-02,1\n", "in.csv:2: the day '1704153601' is not a whole day"},
      {"index,day,date,value\n1,1704153600,2024-01-03,1\n", "in.csv:2: the day 1704153600 is not the date 2024-01-03"},
      {"date,open,close\n", "in.csv:1: the header names no value column"},
      {"name,value\n", "in.csv:1: the header names no date column"},
      {"date,value\n\n", "in.csv: no rows"},
  };
  for (const Case& c : cases) {
    // Made anew for each case, so the message of one case cannot satisfy the next.
    std::vector<cli::DataRow> got;
    std::string error;
    EXPECT_FALSE(cli::parse_data_rows(c.csv, "in.csv", &got, &error)) << c.csv;
    EXPECT_TRUE(has(error, c.says)) << c.csv << " -> " << error;
  }
}

TEST_F(Import, EmptyValuesAreLeftOutOnlyWhenAsked) {
  const std::string csv = ",ma5\n2024-01-02,\n2024-01-03,\n2024-01-04,1.5\n";
  std::vector<cli::DataRow> got;
  std::string error;
  EXPECT_FALSE(cli::parse_data_rows(csv, "in.csv", &got, &error));
  EXPECT_TRUE(has(error, "in.csv:2:") && has(error, "--skip-empty")) << error;
  // Carries values both ways: skip_empty goes in, and the number of rows left out comes back in
  // skipped.
  cli::DataRead how;
  how.skip_empty = true;
  ASSERT_TRUE(cli::parse_data_rows(csv, "in.csv", &got, &error, &how)) << error;
  // got was also passed to the refused call above, so a size of 1 shows that no row from that call
  // remains in it.
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].day, kJan2 + 2 * 86400);
  EXPECT_EQ(how.skipped, 2u);
  // Only an empty value: a bad one is still refused.
  EXPECT_FALSE(cli::parse_data_rows("date,value\n2024-01-02,\n2024-01-03,x\n", "in.csv", &got, &error, &how));
  EXPECT_TRUE(has(error, "in.csv:3: the value 'x'")) << error;
  // Either language names the cell it takes for empty.
  th::set_lang(th::Lang::kChinese);
  // Called without the options, so nothing is skipped. The text NaN is reported as an empty cell,
  // not as a value that is not a finite number.
  EXPECT_FALSE(cli::parse_data_rows("date,value\n2024-01-02,NaN\n", "in.csv", &got, &error));
  EXPECT_TRUE(has(error, "in.csv:2: 值 'NaN' 是空格子")) << error;
}

TEST_F(Import, WhatTheDataSetWouldNotKeepIsRefusedWithTheWayOut) {
  // One row more than the 4000 that readdata returns. The days run from 2024-01-02 to 2034-12-15,
  // which still fits an int32_t and lies before the 2035 row merged in later.
  std::string days_4001 = "date,value\n";
  for (int i = 0; i < 4001; ++i) days_4001 += vx::civil_text(kJan2 + int64_t{i} * 86400, false) + ",1\n";
  // Three rows on the first day (1, 2, 6) and one on the second (4), so only the first day's value
  // depends on how a day is folded.
  const std::string minutes = "date,value\n2024-01-02 09:31,1\n2024-01-02 09:32,2\n2024-01-02 15:00,6\n2024-01-03 09:31,4\n";
  struct Case {
    const char* what;
    long long set;
    std::string csv;
    std::string says;
  } cases[] = {
      {"a set that keeps one record", 5, "date,value\n2024-01-02,1\n2024-01-03,2\n", "data set 5 keeps one record"},
      {"intraday rows", 12, minutes, "the day 2024-01-02 has 3 rows"},
      {"more than readdata reads", 12, days_4001, "--last 4000"},
  };
  for (const Case& c : cases) {
    // No case has a file in place yet, so each refusal comes from the rows themselves and not from
    // records already stored. The path is filled in even on a refusal, which lets the test check
    // that nothing was written there.
    cli::ImportResult r = import_data(c.set, c.csv);
    EXPECT_FALSE(r.written) << c.what;
    EXPECT_TRUE(r.refused) << c.what;
    EXPECT_TRUE(has(r.message, c.says)) << c.what << ": " << r.message;
    EXPECT_EQ(read(r.path), "<missing>") << c.what;
  }

  // The ways out.
  cli::ImportResult r = import_data(5, "date,value\n2024-01-02,1\n2024-01-03,2\n", false, 1);
  ASSERT_TRUE(r.written) << r.message;
  // The temporary string from read() lives until the end of this full expression, so the pointer
  // stays valid while the records are decoded.
  std::vector<vx::DataRecord> recs = vx::decode_records(read(r.path).data(), read(r.path).size());
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].day, kJan2 + 86400);  // the newest
  EXPECT_EQ(recs[0].value, 2);

  cli::DataImport what;
  what.set = 12;
  what.code = "600000";
  // The second pass of the loop finds the file the first one wrote and would be refused without
  // replace.
  what.replace = true;
  // kLast keeps the last row of the day, 6. kMean gives (1 + 2 + 6) / 3 = 3. The second day has a
  // single row, so both give 4.
  for (auto [fold, first, second] : {std::tuple{vx::DailyFold::kLast, 6.0f, 4.0f}, {vx::DailyFold::kMean, 3.0f, 4.0f}}) {
    what.daily = fold;
    r = cli::import_data(what, rows(minutes));
    ASSERT_TRUE(r.written) << r.message;
    recs = vx::decode_records(read(data12).data(), read(data12).size());
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].day, kJan2);
    EXPECT_EQ(recs[0].value, first);
    EXPECT_EQ(recs[1].value, second);
  }

  // Replace is needed because data12 still holds the two folded records.
  r = import_data(12, days_4001, false, 4000, true);
  ASSERT_TRUE(r.written) << r.message;
  EXPECT_EQ(r.records, 4000u);
  // Of the 4001 days only the oldest, 2024-01-02, is dropped, so the range starts a day later.
  EXPECT_TRUE(has(r.summary, "readdata will return 4000 records: 2024-01-03 to")) << r.summary;
  EXPECT_TRUE(has(r.summary, "--last left out the oldest 1")) << r.summary;
  EXPECT_TRUE(has(r.summary, "--last 3999 avoids it")) << r.summary;

  // With --merge the old records count too.
  r = import_data(12, "date,value\n2035-01-01,1\n", true);
  EXPECT_TRUE(r.refused) << r.message;
  // The refused merge must leave the 4000 records in place.
  EXPECT_EQ(vx::decode_records(read(data12).data(), read(data12).size()).size(), 4000u);
}

TEST_F(Import, ASuccessfulImportSaysWhatReaddataWillReturn) {
  // The two rows for 2024-01-02 become one record, so 3 rows give 2 records and 1 replaced row.
  // The 0 is stored as a real record, but the summary points it out because readdata also returns
  // 0 for a day without one.
  cli::ImportResult r = import_data(12, "date,value\n2024-01-04,0\n2024-01-02,2\n2024-01-02,2.5\n");
  ASSERT_TRUE(r.written) << r.message;
  EXPECT_TRUE(has(r.summary, "imported 3 rows into " + data12 + ": 2 records")) << r.summary;
  EXPECT_TRUE(has(r.summary, "readdata will return 2 records: 2024-01-02 to 2024-01-04")) << r.summary;
  EXPECT_TRUE(has(r.summary, "1 rows were replaced")) << r.summary;
  EXPECT_TRUE(has(r.summary, "1 records hold 0")) << r.summary;
  th::set_lang(th::Lang::kChinese);
  r = import_data(12, "date,value\n2024-01-02,2\n", false, 0, true);
  EXPECT_TRUE(has(r.summary, "readdata 将读回 1 条：2024-01-02 到 2024-01-02")) << r.summary;
  // The text of a refusal is in message, while summary describes an import that was written.
  r = import_data(3, "date,value\n2024-01-02,2\n2024-01-03,2\n");
  EXPECT_TRUE(has(r.message, "数据集 3 只保存一条记录")) << r.message;
}

TEST_F(Import, ADataFileIsWhatSavedataLeavesAfterOneCallPerRowInDateOrder) {
  // Rows out of order, and a day given twice: the later row of it wins.
  const std::string csv = "date,value\n2024-01-04,4\n2024-01-02,2\n2024-01-03,3\n2024-01-02,2.5\n";
  // Covers both kinds of set: 12 keeps a record per day, 5 keeps a single one.
  for (long long set : {12LL, 5LL}) {
    // The calls are in date order, but the two for 2024-01-02 keep the order of the CSV, 2 and
    // then 2.5, so that 2.5 wins in both files.
    savedata(set, {{kJan2, 2}, {kJan2, 2.5f}, {kJan2 + 86400, 3}, {kJan2 + 172800, 4}});
    std::string path = "D:\\host\\userdata\\SelfData\\DATA" + std::to_string(set) + "\\SH600000.dat";
    std::string by_savedata = read(path);
    remove(path);
    // A set that keeps one record takes the newest only when asked.
    cli::ImportResult r = import_data(set, csv, false, set <= 10 ? 1 : 0);
    ASSERT_TRUE(r.written) << r.message;
    EXPECT_EQ(r.path, path);
    EXPECT_EQ(read(path), by_savedata) << set;
    EXPECT_EQ(r.records, set <= 10 ? 1u : 3u);
  }
}

TEST_F(Import, MergeKeepsTheDaysTheCsvDoesNotNameAndReplaceDropsThem) {
  // Stored are January 2, 3 and 5. The CSV names the 3rd, already stored, and the 4th, a gap, so
  // the merge gives 1, 20, 30, 4 over four consecutive days.
  savedata(12, {{kJan2, 1}, {kJan2 + 86400, 2}, {kJan2 + 3 * 86400, 4}});
  ASSERT_TRUE(import_data(12, "date,value\n2024-01-03,20\n2024-01-04,30\n", true).written);
  std::vector<vx::DataRecord> got = vx::decode_records(read(data12).data(), read(data12).size());
  ASSERT_EQ(got.size(), 4u);
  float want[] = {1, 20, 30, 4};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(got[i].day, kJan2 + i * 86400);
    EXPECT_EQ(got[i].value, want[i]);
  }
  const std::string merged = read(data12);
  // Neither merge nor replace is given, so the import has to stop rather than choose what happens
  // to the four stored records.
  cli::ImportResult r = import_data(12, "date,value\n2024-01-09,5\n");
  EXPECT_TRUE(r.refused);
  EXPECT_TRUE(has(r.message, "holds 4 records (2024-01-02 to 2024-01-05)")) << r.message;
  EXPECT_EQ(read(data12), merged);
  r = import_data(12, "date,value\n2024-01-09,5\n", false, 0, true);
  ASSERT_TRUE(r.written) << r.message;
  EXPECT_EQ(vx::decode_records(read(data12).data(), read(data12).size()).size(), 1u);
  // Replace keeps the previous bytes beside the file under the added suffix .bak.
  EXPECT_EQ(read(data12 + ".bak"), merged);
}

TEST_F(Import, DumpCsvOfADataFileOrABlockImportsToTheSameBytes) {
  // Values that a careless number format would lose: 10.050001 needs all its digits, 0 must come
  // back as a record and not as a gap, and -1e-7 is negative and tiny.
  savedata(12, {{kJan2, 9.95f}, {kJan2 + 86400, 10.050001f}, {kJan2 + 5 * 86400, 0}, {kJan2 + 6 * 86400, -1e-7f}});
  std::string data_before = read(data12);
  cli::DumpOptions csv;
  csv.csv = true;
  cli::DumpResult dumped = cli::dump_bytes(data_before, cli::DumpKind::kData, csv);
  // Without this the comparison below could pass on the old file, or the import would be refused.
  remove(data12);
  ASSERT_TRUE(import_data(12, dumped.text).written);
  EXPECT_EQ(read(data12), data_before);

  for (const char* code : {"600000", "000001", "00700", "600036"})
    ASSERT_EQ(vx::add_to_block(block1.c_str(), vx::block_form_code(code), false).outcome, vx::AddOutcome::kAdded);
  std::string block_before = read(block1);
  dumped = cli::dump_bytes(block_before, cli::DumpKind::kBlock, csv);
  remove(block1);
  cli::BlockImport what;
  what.block = "1";
  what.replace = true;
  ASSERT_TRUE(cli::import_block(what, codes(dumped.text)).written);
  EXPECT_EQ(read(block1), block_before);
}

TEST_F(Import, BlockEntriesAreWhatSave2blkLeavesOneCallPerCodeInFileOrder) {
  ASSERT_EQ(vx::add_to_block(block1.c_str(), "SZ000002", false).outcome, vx::AddOutcome::kAdded);
  // Starting from SZ000002, the list adds 600000, 000001, 00700 and 00388. The blank line is
  // passed over, 000002 is already listed and the second 600000 repeats the first, so 1 + 4 = 5
  // entries.
  std::string list = "600000 浦发银行\nsz000001\nHK00700\n\n000002\n600000\n00388\n";
  cli::BlockImport what;
  what.block = "1";
  cli::BlockImportResult r = cli::import_block(what, codes(list));
  ASSERT_TRUE(r.written) << r.message;
  EXPECT_EQ(r.added, 4u);
  EXPECT_EQ(r.present, 2u);  // 000002 was listed, 600000 came twice
  EXPECT_EQ(r.entries, 5u);
  std::string by_import = read(block1);
  remove(block1);
  // The entry already in the block stays first and the new ones follow in list order. A repeated
  // code does not move its entry.
  for (const char* e : {"SZ000002", "SH600000", "SZ000001", "HK00700", "HK00388"})
    vx::add_to_block(block1.c_str(), e, false);
  EXPECT_EQ(by_import, read(block1));

  // By name, through [板块名]; --replace starts from an empty block.
  env.ini["板块名"]["突破"] = "突破股";
  what.block = "突破";
  what.replace = true;
  r = cli::import_block(what, codes("代码,名称\n600036,招商银行\n"));
  ASSERT_TRUE(r.written) << r.message;
  EXPECT_EQ(r.path, "D:\\host\\userdata\\block\\突破股.BLK");
  EXPECT_EQ(read(r.path), vx::encode_block(vx::BLOCK_MAGIC, {vx::make_block_entry("SH600036")}));
}

TEST_F(Import, WatchListsInTheFormsBrokersWriteKeepTheirMarkets) {
  // A broker's export: tabs, a code column, codes with the market behind.
  std::vector<cli::CodeRow> got =
      codes("证券代码\t证券名称\n600519.SH\t贵州茅台\n000858.sz\t五粮液\nsh000001\t上证指数\n00700.HK\t腾讯控股\n");
  std::vector<std::string> entries;
  // entry_code is the form with the market in front, whichever side the list wrote it on.
  for (const cli::CodeRow& r : got) entries.push_back(r.entry.entry_code);
  // SH000001 is the Shanghai index as the host lists it, kept as written.
  EXPECT_EQ(entries, (std::vector<std::string>{"SH600519", "SZ000858", "SH000001", "HK00700"}));
}

// A code needs the length of its market: SH with five digits and HK with six are both refused. A
// file with no code at all gets a message without a line number.
TEST_F(Import, EveryBadCodeLineIsRefusedWithItsLine) {
  struct Case {
    std::string text;
    std::string says;
  } cases[] = {
      {"600000\n60000a\n", "list.txt:2: '60000a' is not a security code"},
      {"600000\nSX600000\n", "list.txt:2: 'SX600000'"},
      {"SH60000\n", "list.txt:1: 'SH60000'"},
      {"HK600000\n", "list.txt:1: 'HK600000'"},
      {"6000001\n", "list.txt:1: '6000001'"},
      {"浦发银行\n", "list.txt:1:"},
      {"600519.SS\n", "list.txt:1: '600519.SS'"},
      {"B$900901\n", "list.txt:1: 'B$900901'"},
      {"index,code,reserved\n1,SH600000,x\n", "list.txt:2: the reserved field 'x'"},
      {"\n\n", "list.txt: no codes"},
  };
  for (const Case& c : cases) {
    std::vector<cli::CodeRow> got;
    std::string error;
    EXPECT_FALSE(cli::parse_code_rows(c.text, "list.txt", &got, &error)) << c.text;
    EXPECT_TRUE(has(error, c.says)) << c.text << " -> " << error;
  }
}

TEST_F(Import, ABusyLockAFailedWriteOrAMissingFolderChangesNothing) {
  savedata(12, {{kJan2, 1}});
  std::string before = read(data12);
  vx::add_to_block(block1.c_str(), "SH600000", false);
  std::string block_before = read(block1);
  cli::BlockImport what;
  what.block = "1";

  // Another writer (an export, another vxhost) keeps the file's lock.
  env.lock_busy.insert(data12);
  env.lock_busy.insert(block1);
  // data12 already holds a record and neither merge nor replace is given, yet the message expected
  // is the one about the lock, so a busy lock is reported ahead of the stored records.
  cli::ImportResult r = import_data(12, "2024-01-05,7\n");
  EXPECT_FALSE(r.written);
  EXPECT_TRUE(has(r.message, "locked")) << r.message;
  EXPECT_FALSE(cli::import_block(what, codes("000001\n")).written);
  env.lock_busy.clear();

  env.fail_rename = true;
  // Merge is set so that the import gets as far as writing; without it the stored record would
  // cause a refusal before the failing rename.
  r = import_data(12, "2024-01-05,7\n", true);
  EXPECT_FALSE(r.written);
  EXPECT_TRUE(has(r.message, "cannot write")) << r.message;
  EXPECT_FALSE(cli::import_block(what, codes("000001\n")).written);
  env.fail_rename = false;

  EXPECT_EQ(read(data12), before);
  EXPECT_EQ(read(block1), block_before);
  // Nothing left beside the files either.
  for (const std::string& d_path : {data12, block1}) {
    fs::path folder = fs::path(env.real_path(d_path.c_str())).parent_path();
    // Exactly one entry may be in each folder, the file itself. A leftover temporary file or
    // backup would raise the count.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << folder;
  }

  // No userdata\SelfData: the data set folder cannot be made.
  fs::remove_all(root_ + "/host/userdata/SelfData");
  r = import_data(13, "2024-01-05,7\n");
  EXPECT_FALSE(r.written);
  EXPECT_TRUE(has(r.message, "cannot make the data set folder")) << r.message;
}

// Uses no fixture, so the language is Chinese, the default that Import also restores, and the
// message checked at the end is the Chinese one. is_index decides between readings of the same
// digits: SH000001 is accepted only as an index, while a plain 000001 that is not one belongs to
// Shenzhen. A leading market digit follows the same rule, 1 for Shanghai and 0 for Shenzhen, so
// 1600519 gives 600519 and 2600519 is refused.
TEST(SecurityCode, APrefixMustBeTheOneTheMarketRuleGives) {
  struct Case {
    const char* text;
    bool is_index;
    const char* code;  // "" when refused
  } cases[] = {{"600000", false, "600000"}, {"SH600000", false, "600000"}, {"sz000001", false, "000001"},
               {"SH000001", true, "000001"}, {"SZ600000", false, ""},     {"SH000001", false, ""},
               {"HK00700", false, "00700"},  {"1A0001", true, "1A0001"},  {"60/000", false, ""},
               {"", false, ""},
               // The forms of watch lists and brokers' files.
               {"600519.SH", false, "600519"}, {"sh600519", false, "600519"}, {"000858.sz", false, "000858"},
               {"00700.HK", false, "00700"},  {"600519.SZ", false, ""},     {"600519.SS", false, ""},
               // Codes the host cannot have: letters alone, four digits, seven.
               {"abc", false, ""},            {"6000", false, ""},          {"6000001", false, ""},
               {"2A01", true, "2A01"},
               // A charting program's watch list (market digit), Excel's
               // ="...", baostock's sh.600000, the exchanges' suffixes.
               {"1600519", false, "600519"}, {"0000001", false, "000001"}, {"1000001", false, ""},
               {"1000001", true, "000001"},  {"2600519", false, ""},       {"=\"600519\"", false, "600519"},
               {"=\"0000001\"", false, "000001"}, {"sh.600000", false, "600000"}, {"SZ.000001", false, "000001"},
               {"sz.600000", false, ""},     {"600519.XSHG", false, "600519"}, {"000001.XSHE", false, "000001"},
               {"000001.xshg", true, "000001"}, {"600519.XSHE", false, ""}, {"1", false, ""}, {"700", false, ""}};
  for (const Case& c : cases) {
    std::string code, error;
    bool ok = cli::parse_security_code(c.text, c.is_index, &code, &error);
    // An empty expected code stands for a refusal, so this one line checks both outcomes. The code
    // itself is compared only after success.
    EXPECT_EQ(ok, *c.code != '\0') << c.text << " " << error;
    if (ok) {
      EXPECT_EQ(code, c.code) << c.text;
    }
  }
  // A code that lost its leading zeros in a spreadsheet is said to have.
  std::string code, error;
  EXPECT_FALSE(cli::parse_security_code("1", false, &code, &error));
  EXPECT_TRUE(has(error, "可能是 Excel 去掉了前面的 0")) << error;
}

}  // namespace
