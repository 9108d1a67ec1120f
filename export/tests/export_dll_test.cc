// Save2Mt4, saveHQ and READ_STKINFO through VORNEX.dll's export table: the
// history file byte for byte and under I/O faults, the quote rows in SQLite
// files through ODBC, and the failure path of the default Jet store.
#include <windows.h>

#include <objbase.h>
#include <sql.h>
#include <sqlext.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "frame/testing/files.h"
#include "host/call.h"
#include "host/testing/guarded.h"
#include "host/testing/test_folder.h"
#include "host/plugin.h"

namespace {

using th::Call;
using th::kUntouched;

// These strings are the decorated names looked up in the export table: @4 means the callee pops
// four bytes of arguments, here the one pointer to the call record. The hostile test later tells
// the exports apart by comparing these pointers, so pass the arrays themselves, not copies of
// their text.
const char kSave2Mt4[] = "_Save2Mt4@4";
const char kSaveHQ[] = "?saveHQ@@YGHPAUtagCALCINFO@@@Z";
const char kReadStkinfo[] = "_READ_STKINFO@4";

std::string le32(int32_t v) { return th::bytes_of(v); }
std::string le64(double v) { return th::bytes_of(v); }

// Builds the 148 bytes expected before the first record: 4 + 64 + 12 + 4 × 4 + 52. Text fields are
// padded with zero bytes, so "SZ000001" takes eight bytes and four zeros. A symbol longer than 12
// bytes would wrap the unsigned subtraction and make the string constructor throw.
std::string header(const std::string& symbol, int32_t period) {
  std::string h = le32(400);
  std::string copyright = "(C)opyright 2003, MetaQuotes Software Corp.";
  h += copyright + std::string(64 - copyright.size(), '\0');
  h += symbol + std::string(12 - symbol.size(), '\0');
  h += le32(period) + le32(2) + le32(0) + le32(0) + std::string(52, '\0');
  return h;
}

// One bar takes 44 bytes: a 32-bit time and five doubles. Low comes before high, and amount is not
// part of it. Appending field by field leaves no alignment gap after the time, which a plain
// struct could have.
std::string record(int64_t t, const QuoteBar& b) {
  return le32(static_cast<int32_t>(t)) + le64(b.open) + le64(b.low) + le64(b.high) +
         le64(b.close) + le64(b.volume);
}

// The last record has the same 44 bytes as a bar, but holds only a time, one period after the
// start of the last bar's period; its five figures are zero.
std::string closing(int64_t t) { return le32(static_cast<int32_t>(t)) + std::string(40, '\0'); }

class Mt4 : public th::HostTest {
 protected:
  // The base set-up runs first, then the folder and the setting that points to it. The folder must
  // exist beforehand, because the export does not create it, as RefusalsLeaveNoFile checks.
  void SetUp() override {
    th::HostTest::SetUp();
    th::make_dirs("mt4");
    th::write_ini("[路径]\r\nMT4_PATH=" + th::exe_folder() + "mt4\\\r\n");
  }
  int call(Call& c) { return dll.call(kSave2Mt4, c.record()); }
  th::Plugin dll{th::vornex_path()};
};

// Four daily bars run from 2 to 5 January. With start 1 the first is left out of the file and its
// result slot stays untouched, while the other slots receive the bar's high. The closing record is
// dated 6 January, and the file name is the symbol followed by the 1440 minutes of a day.
TEST_F(Mt4, DayFileByteForByte) {
  Call c(th::daily_bars(th::utc(2024, 1, 2), {10.5f, 11.25f, 12.0f, 11.75f}));
  c.code("000001").period(8).start(1);
  EXPECT_EQ(call(c), 1);
  const auto& b = c.bar_list();
  std::string want = header("SZ000001", 1440) + record(th::utc(2024, 1, 3), b[1]) +
                     record(th::utc(2024, 1, 4), b[2]) + record(th::utc(2024, 1, 5), b[3]) +
                     closing(th::utc(2024, 1, 6));
  EXPECT_EQ(th::read_file("mt4\\SZ0000011440.HST"), want);
  EXPECT_EQ(c.result(), (std::vector<float>{kUntouched, b[1].high, b[2].high, b[3].high}));
  EXPECT_TRUE(th::log_entries().empty());
}

// Bar times are moved back to the start of their period: Wednesday 3 January 2024 becomes Sunday
// 31 December 2023, and 29 February becomes 1 February. A month counts as a fixed 43200 minutes,
// or 30 days, so the closing record after February 2024 falls on 2 March, not 1 March.
TEST_F(Mt4, WeeksStartOnSundayAndMonthsOnTheFirst) {
  // Wednesday bars of two weeks, stamped at 15:00 local (07:00 UTC).
  Call w(th::spaced_bars(th::utc(2024, 1, 3, 7), 7 * 86400, {10, 11}));
  w.code("399001", true).period(9);
  EXPECT_EQ(call(w), 0);
  EXPECT_EQ(th::read_file("mt4\\SZ39900110080.HST"),
            header("SZ399001", 10080) + record(th::utc(2023, 12, 31), w.bar_list()[0]) +
                record(th::utc(2024, 1, 7), w.bar_list()[1]) + closing(th::utc(2024, 1, 14)));
  Call m(th::spaced_bars(th::utc(2024, 2, 29, 7), 86400, {10}));
  m.code("900901").period(10);
  EXPECT_EQ(call(m), 0);
  EXPECT_EQ(th::read_file("mt4\\B$90090143200.HST"),
            header("B$900901", 43200) + record(th::utc(2024, 2, 1), m.bar_list()[0]) +
                closing(th::utc(2024, 2, 1) + 43200 * 60));
}

// Periods 2 and 1 are refused silently, while a missing path setting and an unwritable folder each
// log one entry. The settings change between calls on the same loaded plugin, so the export has to
// pick up the new values each time.
TEST_F(Mt4, RefusalsLeaveNoFile) {
  Call c(th::daily_bars(th::utc(2024, 1, 2), {10, 11}));
  c.period(2);
  EXPECT_EQ(call(c), -1);
  c.period(1);
  EXPECT_EQ(call(c), -1);
  EXPECT_TRUE(th::log_entries().empty());
  th::write_ini("[路径]\r\nBLOCK_PATH=x\\\r\n");
  c.period(8);
  EXPECT_EQ(call(c), -1);
  EXPECT_EQ(th::log_entries(), std::vector<std::string>{"MT4 路径未设置"});
  EXPECT_EQ(c.result(), std::vector<float>(2, kUntouched));
  th::write_ini("[路径]\r\nMT4_PATH=" + th::exe_folder() + "none\\\r\n");
  // The log is compared as a whole, so the entry from the missing path has to go before the next
  // call.
  th::clear_log();
  EXPECT_EQ(call(c), -1);
  EXPECT_EQ(th::log_entries(), std::vector<std::string>{"Save2Mt4 写文件失败 " + th::exe_folder() +
                                                        "none\\SH6000001440.HST"});
  // A failed write must not create the missing folder either.
  EXPECT_FALSE(th::exists("none"));
}

// Another program holds the history file open without sharing: the call
// fails and the file stays as it was.
TEST_F(Mt4, FileHeldOpenByAnotherProgram) {
  Call c(th::daily_bars(th::utc(2024, 1, 2), {10, 11, 12}));
  ASSERT_EQ(call(c), 0);
  std::string before = *th::read_file("mt4\\SH6000001440.HST");
  // Share mode 0 refuses every other open of the file until this handle is closed, even one for
  // reading.
  HANDLE h = CreateFileA(th::host_path("mt4\\SH6000001440.HST").c_str(), GENERIC_READ, 0, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // Different dates, prices and bar count make sure that even a partial overwrite would change the
  // bytes compared below.
  Call d(th::daily_bars(th::utc(2024, 2, 1), {20, 21, 22, 23, 24}));
  int r = call(d);
  // Closed before the checks, because the handle would also block the test's own read of the file.
  CloseHandle(h);
  EXPECT_EQ(r, -1);
  EXPECT_EQ(th::read_file("mt4\\SH6000001440.HST"), before);
  EXPECT_EQ(d.result(), std::vector<float>(5, kUntouched));
  EXPECT_EQ(th::log_entries(), std::vector<std::string>{"Save2Mt4 写文件失败 " + th::exe_folder() +
                                                        "mt4\\SH6000001440.HST"});
  // No temporary file may stay behind in the folder after the failed write.
  EXPECT_EQ(vx::testing::temp_files_in("mt4"), "");
}

// ------------------------------------------------------- quote database

std::string to_acp(const std::wstring& w) {
  // The conversion call rejects a length of zero, so empty text returns early. Otherwise the first
  // call measures and the second fills; with an explicit length, no terminating zero is counted or
  // written.
  if (w.empty()) return "";
  int n = WideCharToMultiByte(CP_ACP, 0, w.data(), static_cast<int>(w.size()), nullptr, 0,
                              nullptr, nullptr);
  std::string s(n, '\0');
  WideCharToMultiByte(CP_ACP, 0, w.data(), static_cast<int>(w.size()), &s[0], n, nullptr, nullptr);
  return s;
}

std::wstring from_acp(const std::string& s) {
  if (s.empty()) return L"";
  int n = MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(n, L'\0');
  MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), &w[0], n);
  return w;
}

// The Unix path of a Windows path (the SQLite driver runs on the Unix side).
std::string unix_path(const std::string& windows_path) {
  using Fn = char*(CDECL*)(LPCWSTR);
  // Only Wine's kernel32 exports this function. On real Windows the lookup gives null, the result
  // is an empty string, and the QuoteDb set-up stops with its message about the Unix path.
  auto fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (!fn) return "";
  char* p = fn(from_acp(windows_path).c_str());
  if (!p) return "";
  std::string out = p;
  // Wine allocates the returned path on the process heap and leaves it to the caller to free, so
  // the text is copied out first.
  HeapFree(GetProcessHeap(), 0, p);
  return out;
}

// The test's own ODBC connection to a SQLite file, to make tables and read
// rows back.
class Sqlite {
 public:
  explicit Sqlite(const std::string& connection) {
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
    // The ODBC version has to be set on the environment before a connection handle can be
    // allocated from it.
    SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
    std::wstring w = from_acp(connection);
    // With no prompt allowed, an incomplete connection string or a missing driver gives an error
    // instead of a dialog that would hang the test run. The outcome is kept in connected_, since a
    // constructor cannot return it.
    SQLRETURN r = SQLDriverConnectW(dbc_, nullptr, reinterpret_cast<SQLWCHAR*>(&w[0]), SQL_NTS,
                                    nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    connected_ = r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO;
  }
  // Handles go in the reverse order of their creation: a connection must be disconnected before it
  // is freed, and the environment can only be freed once no connection is left on it.
  ~Sqlite() {
    if (connected_) SQLDisconnect(dbc_);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    SQLFreeHandle(SQL_HANDLE_ENV, env_);
  }
  bool connected() const { return connected_; }

  // SQL_NO_DATA counts as success, because ODBC returns it for an update or delete that matches no
  // row. Each statement is committed at once, as ODBC's default autocommit mode is left on, so the
  // plugin's separate connection sees the change.
  bool exec(const std::wstring& sql) {
    SQLHSTMT st;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &st);
    SQLRETURN r = SQLExecDirectW(st, reinterpret_cast<SQLWCHAR*>(const_cast<wchar_t*>(sql.c_str())),
                                 SQL_NTS);
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    return r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO || r == SQL_NO_DATA;
  }

  // Every row of a query, each value as text in the host's code page
  // ("NULL" for a null).
  std::vector<std::vector<std::string>> rows(const std::wstring& sql) {
    // A query that fails returns the same empty list as one that finds no rows.
    std::vector<std::vector<std::string>> out;
    SQLHSTMT st;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &st);
    SQLRETURN r = SQLExecDirectW(st, reinterpret_cast<SQLWCHAR*>(const_cast<wchar_t*>(sql.c_str())),
                                 SQL_NTS);
    if (r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO) {
      SQLSMALLINT cols = 0;
      SQLNumResultCols(st, &cols);
      while (SQLFetch(st) == SQL_SUCCESS) {
        std::vector<std::string> row;
        // ODBC numbers result columns from 1.
        for (SQLUSMALLINT i = 1; i <= cols; ++i) {
          // Room for 255 characters and the terminator; longer values would be cut off. The zeroed
          // buffer reads as an empty string if nothing is written to it.
          wchar_t buf[256] = {};
          SQLLEN len = 0;
          SQLGetData(st, i, SQL_C_WCHAR, buf, sizeof buf, &len);
          row.push_back(len == SQL_NULL_DATA ? "NULL" : to_acp(buf));
        }
        out.push_back(row);
      }
    }
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    return out;
  }

 private:
  SQLHENV env_ = SQL_NULL_HENV;
  SQLHDBC dbc_ = SQL_NULL_HDBC;
  bool connected_ = false;
};

using Rows = std::vector<std::vector<std::string>>;

// The TEXT type makes SQLite keep the exact characters stored, so "10.50" does not turn into 10.5.
// The order of the columns is also the order of the values in the expected rows, because the tests
// read them with SELECT *.
const wchar_t kQuoteColumns[] =
    L"(mOpen TEXT, mHigh TEXT, mLow TEXT, mClose TEXT, mAmount TEXT, mVolume TEXT, Code TEXT, "
    L"mDate TEXT)";

class QuoteDb : public th::HostTest {
 protected:
  void SetUp() override {
    th::HostTest::SetUp();
    std::string folder = unix_path(th::exe_folder());
    ASSERT_FALSE(folder.empty()) << "no Unix path for the host folder";
    // The same connection string goes into the plugin's settings and into the test's own
    // connection, so both work on one file: the plugin writes and the test looks at the result
    // independently.
    connection = "Driver={SQLite3};Database=" + folder + "quotes.db";
    th::write_ini("[数据库]\r\nODBC=" + connection + "\r\n");
    db.reset(new Sqlite(connection));
    ASSERT_TRUE(db->connected());
    ASSERT_TRUE(db->exec(std::wstring(L"CREATE TABLE 日线数据 ") + kQuoteColumns));
    ASSERT_TRUE(db->exec(std::wstring(L"CREATE TABLE stkcode ") + kQuoteColumns));
    ASSERT_TRUE(db->exec(L"CREATE TABLE day (code TEXT, mDate TEXT, note TEXT)"));
  }
  void TearDown() override { db.reset(); }
  int call(const char* name, Call& c) { return dll.call(name, c.record()); }
  // Ordering by rowid returns the rows in the order they were inserted, which lets the tests check
  // the order of storing as well as the values.
  Rows daily() { return db->rows(L"SELECT * FROM 日线数据 ORDER BY rowid"); }
  Rows stkcode() { return db->rows(L"SELECT * FROM stkcode ORDER BY rowid"); }

  th::Plugin dll{th::vornex_path()};
  std::string connection;
  std::unique_ptr<Sqlite> db;
};

// Of five bars, those from index 2 on are stored, 4 to 6 January. Prices get two decimals, while
// amount and volume are rounded to whole numbers: 1234567.6 becomes 1234568. The return value 4 is
// the index of the last bar, and only that bar's result slot is set, to 1.
TEST_F(QuoteDb, SaveHqStoresTheLastBarsOldestFirst) {
  std::vector<QuoteBar> bars = th::daily_bars(th::utc(2024, 1, 2), {9, 9.5f, 10.5f, 11, 12.25f});
  bars[2].volume = 1234567.6f;
  bars[2].amount = 98765432.0f;
  Call c(bars);
  c.code("000001").start(2);
  EXPECT_EQ(call(kSaveHQ, c), 4);
  EXPECT_EQ(daily(), (Rows{
                         {"10.50", "11.00", "10.00", "10.50", "98765432", "1234568", "SZ000001",
                          "2024-01-04"},
                         {"11.00", "11.50", "10.50", "11.00", "10003", "1003", "SZ000001",
                          "2024-01-05"},
                         {"12.25", "12.75", "11.75", "12.25", "10004", "1004", "SZ000001",
                          "2024-01-06"},
                     }));
  EXPECT_EQ(c.result(),
            (std::vector<float>{kUntouched, kUntouched, kUntouched, kUntouched, 1.0f}));
  EXPECT_EQ(th::log_entries(), std::vector<std::string>{"开始存储日线数据 SZ000001"});
}

// Start 3 with three bars leaves nothing to store, yet the call still succeeds: it logs its
// opening line, returns the last index 2 and sets the last slot. Weekly bars are refused before
// anything is logged.
TEST_F(QuoteDb, SaveHqWithNothingToStoreAndOnWeeklyBars) {
  Call c(th::daily_bars(th::utc(2024, 1, 2), {10, 11, 12}));
  c.start(3);
  EXPECT_EQ(call(kSaveHQ, c), 2);
  EXPECT_EQ(c.result(), (std::vector<float>{kUntouched, kUntouched, 1.0f}));
  EXPECT_EQ(th::log_entries(), std::vector<std::string>{"开始存储日线数据 SH600000"});
  Call w(th::spaced_bars(th::utc(2024, 1, 2), 7 * 86400, {10, 11}));
  w.period(9);
  th::clear_log();
  EXPECT_EQ(call(kSaveHQ, w), -1);
  EXPECT_EQ(w.result(), std::vector<float>(2, kUntouched));
  EXPECT_TRUE(th::log_entries().empty());
  EXPECT_TRUE(daily().empty());
}

// The export looks in table day for the security and date of the first bar, and adds a row to
// stkcode only if it finds none. It never fills day itself, so repeated calls keep adding the same
// row until day gets a match. Unlike saveHQ, it writes prices without padding, "10.5" and "11".
TEST_F(QuoteDb, ReadStkinfoAddsTheFirstBarUntilTheDayHasIt) {
  std::vector<QuoteBar> bars = th::daily_bars(th::utc(2024, 1, 2), {10.5f, 11});
  bars[0].volume = 12345678.0f;
  bars[0].amount = 123456789.0f;
  Call c(bars);
  c.code("600036").series({1, 2}).arg2(1);
  EXPECT_EQ(call(kReadStkinfo, c), 0);
  EXPECT_EQ(call(kReadStkinfo, c), 0);  // day still has no row: a second row
  // Every figure keeps the bar's value (123456789 is 123456792 in single precision).
  std::vector<std::string> row = {"10.5",     "11",       "10",       "10.5",
                                  "123456792", "12345678", "SH600036", "2024-01-02"};
  EXPECT_EQ(stkcode(), (Rows{row, row}));
  EXPECT_EQ(th::log_entries(), (std::vector<std::string>{"么有有记录\r\n", "么有有记录\r\n"}));

  // A day row for another date or security does not count; one for this does.
  ASSERT_TRUE(db->exec(L"INSERT INTO day VALUES ('SH600036', '2024-01-03', 'x')"));
  // Each of the two near misses differs from the bar in just one key, the date or the code, so the
  // next call still adds a third row. Only the exact pair inserted afterwards stops it.
  ASSERT_TRUE(db->exec(L"INSERT INTO day VALUES ('SH600037', '2024-01-02', 'x')"));
  EXPECT_EQ(call(kReadStkinfo, c), 0);
  ASSERT_TRUE(db->exec(L"INSERT INTO day VALUES ('SH600036', '2024-01-02', 'x')"));
  th::clear_log();
  EXPECT_EQ(call(kReadStkinfo, c), -1);
  EXPECT_EQ(stkcode().size(), 3u);
  EXPECT_EQ(th::log_entries(), std::vector<std::string>{"已经有记录\r\n"});
  EXPECT_EQ(c.result(), std::vector<float>(2, kUntouched));
}

// If the code were pasted into the SQL text, its apostrophe would end the string literal and the
// rest would run as a statement that drops day. Column 6 must instead hold the whole text, and day
// must still be there for the insert below.
TEST_F(QuoteDb, AnApostropheInTheCodeIsStoredAsData) {
  Call c(th::daily_bars(th::utc(2024, 1, 2), {10}));
  c.code("6'); DROP TABLE day; --").series({1}).arg2(1);
  EXPECT_EQ(call(kSaveHQ, c), 0);
  EXPECT_EQ(call(kReadStkinfo, c), 0);
  EXPECT_EQ(daily().at(0).at(6), "SZ6'); DROP TABLE day; --");
  EXPECT_EQ(stkcode().at(0).at(6), "SZ6'); DROP TABLE day; --");
  // The existence test matches the text exactly, apostrophe and all.
  ASSERT_TRUE(db->exec(L"INSERT INTO day VALUES ('SZ6''); DROP TABLE day; --', '2024-01-02', '')"));
  // The doubled apostrophe in the SQL literal above stands for a single one, so that row equals
  // the code and the export reports it as already present.
  EXPECT_EQ(call(kReadStkinfo, c), -1);
}

// The missing tables hit each export at its first need: saveHQ at its insert, READ_STKINFO at its
// look-up in day. The second READ_STKINFO call finds the table but not the column. As the look-up
// failed, nothing may reach stkcode.
TEST_F(QuoteDb, StatementErrorsReturnMinusOneAndLog) {
  Call c(th::daily_bars(th::utc(2024, 1, 2), {10, 11, 12}));
  c.series({1, 2, 3}).arg2(1);
  ASSERT_TRUE(db->exec(L"DROP TABLE 日线数据"));
  ASSERT_TRUE(db->exec(L"DROP TABLE day"));
  EXPECT_EQ(call(kSaveHQ, c), -1);
  EXPECT_EQ(call(kReadStkinfo, c), -1);
  ASSERT_TRUE(db->exec(L"CREATE TABLE day (code TEXT)"));  // no mDate column
  EXPECT_EQ(call(kReadStkinfo, c), -1);
  EXPECT_EQ(c.result(), std::vector<float>(3, kUntouched));
  std::vector<std::string> log = th::log_entries();
  // A fatal check, because the lines below index the log up to entry 3.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0], "开始存储日线数据 SH600000");
  // rfind with position 0 can only match at the very start, so this tests the prefix and leaves
  // the text after it open.
  EXPECT_EQ(log[1].rfind("saveHQ 数据库语句失败 ", 0), 0u) << log[1];
  EXPECT_EQ(log[2].rfind("READ_STKINFO 数据库语句失败 ", 0), 0u) << log[2];
  EXPECT_EQ(log[3].rfind("READ_STKINFO 数据库语句失败 ", 0), 0u) << log[3];
  EXPECT_TRUE(stkcode().empty());
}

// The CHECK constraint accepts the first bar, "10.00", and rejects the second, "11.00". An empty
// table afterwards shows that the row already inserted was undone with the rest. The constraint
// relies on prices being written with two decimals.
TEST_F(QuoteDb, ARejectedRowStoresNoneOfTheCall) {
  ASSERT_TRUE(db->exec(L"DROP TABLE 日线数据"));
  ASSERT_TRUE(db->exec(
      L"CREATE TABLE 日线数据 (mOpen TEXT CHECK (mOpen <> '11.00'), mHigh, mLow, mClose, "
      L"mAmount, mVolume, Code, mDate)"));
  Call c(th::daily_bars(th::utc(2024, 1, 2), {10, 11, 12}));
  EXPECT_EQ(call(kSaveHQ, c), -1);
  EXPECT_TRUE(daily().empty());
  EXPECT_EQ(c.result(), std::vector<float>(3, kUntouched));
}

TEST_F(QuoteDb, ConnectionFailures) {
  Call c(th::daily_bars(th::utc(2024, 1, 2), {10, 11}));
  c.series({1, 2}).arg2(1);
  th::write_ini("[数据库]\r\nODBC=Driver={No Such Driver};Database=x\r\n");
  EXPECT_EQ(call(kSaveHQ, c), -1);
  EXPECT_EQ(call(kReadStkinfo, c), -1);
  // The two failed calls together leave one entry, and saveHQ's usual opening line is absent, so
  // it connects before it logs that line.
  EXPECT_EQ(th::log_entries(), std::vector<std::string>{"提示 n: 数据库连接失败"});
  EXPECT_EQ(c.result(), std::vector<float>(2, kUntouched));
}

// Without an ODBC setting the store is the Jet database through ADO, which
// Wine does not have: on a thread without COM, and on one with it, the
// connection fails.
TEST_F(QuoteDb, TheJetDefaultFailsToConnect) {
  th::write_ini("[路径]\r\nMT4_PATH=x\\\r\n");
  // A file under this name exists but holds plain text, so it could not be opened as a database
  // even if a provider were found.
  th::write_file("Stock.mdb", "not a database");
  Call c(th::daily_bars(th::utc(2024, 1, 2), {10, 11}));
  c.series({1, 2}).arg2(1);
  for (bool com : {false, true}) {
    th::clear_log();
    if (com) {
      ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    }
    EXPECT_EQ(call(kSaveHQ, c), -1) << com;
    EXPECT_EQ(call(kReadStkinfo, c), -1) << com;
    // Balances the successful initialisation above, and comes only after both exports have run on
    // the thread with COM.
    if (com) CoUninitialize();
    EXPECT_EQ(th::log_entries(), std::vector<std::string>{"提示 n: 数据库连接失败"}) << com;
    EXPECT_EQ(c.result(), std::vector<float>(2, kUntouched));
  }
  // The test's own connection still points at the SQLite file, which must have received nothing.
  EXPECT_TRUE(daily().empty());
}

TEST_F(QuoteDb, ReadStkinfoOfTheWrongShapeTouchesNothing) {
  // The driver does not exist, so an attempt to connect would fail and show up in the log or the
  // return value. Zero and an empty log therefore show that the shape of the call is checked
  // before the database is touched.
  th::write_ini("[数据库]\r\nODBC=Driver={No Such Driver}\r\n");
  Call c(th::daily_bars(th::utc(2024, 1, 2), {10, 11}));
  c.series({1, 2}).no_arg2();
  EXPECT_EQ(call(kReadStkinfo, c), 0);
  c.arg2(1).arg3(1);
  EXPECT_EQ(call(kReadStkinfo, c), 0);
  // The third argument is taken away again, so that the number is the only thing wrong in this
  // last call.
  c.no_arg3().number(5);
  EXPECT_EQ(call(kReadStkinfo, c), 0);
  EXPECT_TRUE(th::log_entries().empty());
}

// ------------------------------------------------- hostile call records

// The three exports with their whole work enabled (a history folder, a
// database with its tables), on call records whose arrays lie against
// no-access pages: any access outside them faults, and the handler names
// the case.
struct Hostile {
  // The defaults describe an ordinary call of 30 daily bars. Each case changes one aspect and
  // names it in what, which ends up in the failure messages.
  std::string what;
  int count = 30, start = 0, data_type = 8;
  std::string label = "600000";
  enum { kPlain, kNaN, kInf, kNegInf, kExtremeTimes, kZeroTimes } bars = kPlain;
};

// The fault handler receives nothing but the exception data, so the current case and its arrays
// reach it through these globals. g_blocks points at a vector local to the test loop and must be
// cleared before that vector is destroyed.
std::string g_case;
const std::vector<const th::GuardedBlock*>* g_blocks = nullptr;

// A vectored handler runs before any frame-based one, so a fault is reported even if the plugin
// would catch it itself. Other exception codes are passed on, since they may be part of normal
// running.
LONG CALLBACK on_fault(EXCEPTION_POINTERS* ep) {
  DWORD code = ep->ExceptionRecord->ExceptionCode;
  if (code != EXCEPTION_ACCESS_VIOLATION && code != EXCEPTION_INT_DIVIDE_BY_ZERO)
    return EXCEPTION_CONTINUE_SEARCH;
  // For an access violation, element 1 holds the address that was touched; comparing it with the
  // guard pages tells an array overrun from some other crash.
  const void* addr = reinterpret_cast<const void*>(ep->ExceptionRecord->ExceptionInformation[1]);
  bool guard = false;
  if (g_blocks)
    for (auto* b : *g_blocks) guard = guard || b->in_guard(addr);
  std::fprintf(stderr, "\nFAULT 0x%08lx in %s: %s at %p\n", static_cast<unsigned long>(code),
               g_case.c_str(), guard ? "access outside the host's arrays" : "crash", addr);
  std::fflush(stderr);
  // Ends the whole run at the first fault with exit code 3, without unwinding or normal clean-up.
  // That is why the message is flushed beforehand. The return below only satisfies the signature.
  TerminateProcess(GetCurrentProcess(), 3);
  return EXCEPTION_CONTINUE_SEARCH;
}

// Gives 31 cases: 15 pairs of count and start, 5 kinds of bar values, 5 labels and 6 data types.
// Starts lie below, inside, at and beyond the array; with count 0, the pair 0 and 0 occurs twice.
std::vector<Hostile> hostile_shapes() {
  std::vector<Hostile> out;
  for (int count : {0, 1, 30})
    for (int start : {-100, -1, 0, count, count + 5}) {
      Hostile h;
      h.count = count;
      h.start = start;
      h.what = "count " + std::to_string(count) + ", start " + std::to_string(start);
      out.push_back(h);
    }
  // Indexed by the enum in Hostile, so both must keep the same order; the empty first name stands
  // for kPlain, which the loop skips.
  const char* bar_names[] = {"", "NaN bars", "infinite bars", "-infinite bars", "extreme times",
                             "zero times"};
  for (int k = Hostile::kNaN; k <= Hostile::kZeroTimes; ++k) {
    Hostile h;
    h.bars = static_cast<decltype(h.bars)>(k);
    h.what = bar_names[k];
    out.push_back(h);
  }
  for (const char* label : {"", "12345678901234567890", "中文代码", "..\\..\\x", "a:b"}) {
    Hostile h;
    h.label = label;
    h.what = std::string("label '") + label + "'";
    out.push_back(h);
  }
  for (int type : {0, 9, 10, 11, -1, 3}) {
    Hostile h;
    h.data_type = type;
    h.what = "type " + std::to_string(type);
    out.push_back(h);
  }
  return out;
}

class HostileCalls : public QuoteDb {
 protected:
  void SetUp() override {
    QuoteDb::SetUp();
    th::make_dirs("mt4");
    // Replaces the settings written by QuoteDb, which hold only the database, with both sections.
    // Without the history path Save2Mt4 would return early and never read the bars.
    th::write_ini("[路径]\r\nMT4_PATH=" + th::exe_folder() + "mt4\\\r\n[数据库]\r\nODBC=" +
                  connection + "\r\n");
  }
};

TEST_F(HostileCalls, StayInsideTheHostsArrays) {
  PVOID handler = AddVectoredExceptionHandler(1, on_fault);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  int calls = 0;
  // Each case runs twice, with the arrays placed against a guard page first at their end and then
  // at their start, so that both overruns and reads before the first element fault.
  for (th::GuardSide side : {th::GuardSide::kAfterEnd, th::GuardSide::kBeforeStart}) {
    for (const Hostile& h : hostile_shapes()) {
      th::GuardedText label(h.label, side);
      // param1 has one float per bar but param2 just a single one, so an export that indexed
      // param2 by bar would fault.
      th::GuardedBlock bars(sizeof(QuoteBar) * h.count, side), result(sizeof(float) * h.count, side),
          p1(sizeof(float) * h.count, side), p2(sizeof(float), side);
      std::vector<const th::GuardedBlock*> blocks = {&bars, &result, &p1, &p2};
      g_blocks = &blocks;
      auto* b = static_cast<QuoteBar*>(bars.data());
      auto* r = static_cast<float*>(result.data());
      for (int i = 0; i < h.count; ++i) {
        float v = 10.0f + static_cast<float>(i % 7);
        if (h.bars == Hostile::kNaN) v = nan;
        if (h.bars == Hostile::kInf) v = inf;
        if (h.bars == Hostile::kNegInf) v = -inf;
        QuoteBar q{};
        q.time = static_cast<int32_t>(th::utc(2024, 1, 2) + i * 86400);
        // Alternates between the two ends of the 32-bit range: INT_MIN, INT_MAX - 1, INT_MIN + 2
        // and so on. The times are thus also out of order.
        if (h.bars == Hostile::kExtremeTimes) q.time = (i % 2) ? INT_MAX - i : INT_MIN + i;
        if (h.bars == Hostile::kZeroTimes) q.time = 0;
        q.open = q.high = q.low = q.close = q.volume = q.amount = v;
        b[i] = q;
        static_cast<float*>(p1.data())[i] = v;
      }
      *static_cast<float*>(p2.data()) = 1;
      for (const char* name : {kSave2Mt4, kSaveHQ, kReadStkinfo}) {
        // The three exports share one result array, so the marks are renewed before each call;
        // otherwise one export's writes would be blamed on the next.
        for (int i = 0; i < h.count; ++i) r[i] = kUntouched;
        tagCALCINFO ci{};
        ci.label = label.c_str();
        ci.count = h.count;
        ci.data = b;
        ci.param1_start = h.start;
        ci.param1 = static_cast<float*>(p1.data());
        ci.param2 = static_cast<float*>(p2.data());
        ci.result = r;
        ci.data_type = h.data_type;
        g_case = std::string(name) + ", " + h.what;
        int ret = dll.call(name, &ci);
        ++calls;
        EXPECT_GE(ret, -1) << g_case;
        // Only the exported bars' slots, or the last one, may change.
        int first = h.start < 0 ? 0 : h.start;
        for (int i = 0; i < h.count; ++i) {
          // Save2Mt4 may write from the start index on, saveHQ only the last slot, READ_STKINFO
          // none. With count 30, start -1 opens all 30 slots to Save2Mt4 and start 35 opens none.
          bool may = name == kSave2Mt4 ? i >= first : (name == kSaveHQ && i == h.count - 1);
          if (!may) {
            EXPECT_EQ(r[i], kUntouched) << g_case << ", slot " << i;
          }
        }
      }
      // The vector and its blocks go out of scope right after this, and the handler is still
      // installed.
      g_blocks = nullptr;
    }
  }
  RemoveVectoredExceptionHandler(handler);
  // Prints 186 when the loops run through: 31 cases, two sides, three exports. A lower number
  // after an edit means that cases were lost.
  std::printf("hostile quote export calls: %d\n", calls);
}

}  // namespace
