// The quote store over ODBC. Statements are prepared once per call and every
// value reaches the database as a parameter; the wide-character functions
// carry the Chinese table name and texts whatever the driver's code page.
#include <windows.h>

#include <sql.h>
#include <sqlext.h>

#include <deque>
#include <string>
#include <vector>

#include "export/stores.h"

namespace vx {

namespace {

bool ok(SQLRETURN r) { return r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO; }

// The first diagnostic record of a handle: its state and message.
std::string diagnostic(SQLSMALLINT type, SQLHANDLE h) {
  SQLWCHAR state[6] = {};
  SQLINTEGER native = 0;
  SQLWCHAR message[512] = {};
  SQLSMALLINT len = 0;
  SQLRETURN r = SQLGetDiagRecW(type, h, 1, state, &native, message,
                               static_cast<SQLSMALLINT>(sizeof message / sizeof message[0]), &len);
  if (!ok(r)) return "ODBC";
  std::wstring text = std::wstring(reinterpret_cast<wchar_t*>(state)) + L" " +
                      reinterpret_cast<wchar_t*>(message);
  return narrow(text);
}

// One prepared statement whose parameters are texts (and, for the daily
// rows, a date).
class Statement {
 public:
  explicit Statement(SQLHDBC dbc) {
    if (!ok(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &h_))) h_ = SQL_NULL_HSTMT;
  }
  ~Statement() {
    if (h_ != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, h_);
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool prepare(const wchar_t* sql) {
    return h_ != SQL_NULL_HSTMT &&
           ok(SQLPrepareW(h_, reinterpret_cast<SQLWCHAR*>(const_cast<wchar_t*>(sql)), SQL_NTS));
  }

  // Binds parameter n (from 1) to a text kept in this statement until the
  // next clear().
  bool text(SQLUSMALLINT n, const std::string& value) {
    texts_.push_back(widen(value));
    const std::wstring& w = texts_.back();
    lengths_.push_back(static_cast<SQLLEN>(w.size() * sizeof(wchar_t)));
    SQLULEN column = w.size() ? w.size() : 1;
    return ok(SQLBindParameter(h_, n, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, column, 0,
                               const_cast<wchar_t*>(w.c_str()),
                               static_cast<SQLLEN>((w.size() + 1) * sizeof(wchar_t)),
                               &lengths_.back()));
  }

  bool date(SQLUSMALLINT n, int year, int month, int day) {
    date_.year = static_cast<SQLSMALLINT>(year);
    date_.month = static_cast<SQLUSMALLINT>(month);
    date_.day = static_cast<SQLUSMALLINT>(day);
    date_length_ = sizeof date_;
    return ok(SQLBindParameter(h_, n, SQL_PARAM_INPUT, SQL_C_TYPE_DATE, SQL_TYPE_DATE, 10, 0,
                               &date_, sizeof date_, &date_length_));
  }

  bool execute() { return ok(SQLExecute(h_)); }

  // After a query: true when it returned a row (kError on failure).
  QuoteStore::Found fetch() {
    SQLRETURN r = SQLFetch(h_);
    if (r == SQL_NO_DATA) return QuoteStore::Found::kNo;
    return ok(r) ? QuoteStore::Found::kYes : QuoteStore::Found::kError;
  }

  void clear() {
    SQLFreeStmt(h_, SQL_CLOSE);
    SQLFreeStmt(h_, SQL_RESET_PARAMS);
    texts_.clear();
    lengths_.clear();
  }

  std::string error() const {
    return h_ == SQL_NULL_HSTMT ? std::string("ODBC") : diagnostic(SQL_HANDLE_STMT, h_);
  }

 private:
  SQLHSTMT h_ = SQL_NULL_HSTMT;
  // Deques never move their elements: every bound buffer stays where the
  // driver was told it is.
  std::deque<std::wstring> texts_;
  std::deque<SQLLEN> lengths_;
  SQL_DATE_STRUCT date_{};
  SQLLEN date_length_ = 0;
};

class OdbcStore : public QuoteStore {
 public:
  ~OdbcStore() override {
    if (connected_) SQLDisconnect(dbc_);
    if (dbc_ != SQL_NULL_HDBC) SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    if (env_ != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, env_);
  }

  bool connect(const std::string& connection) {
    if (!ok(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_))) {
      env_ = SQL_NULL_HENV;
      return false;
    }
    SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!ok(SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_))) {
      dbc_ = SQL_NULL_HDBC;
      return false;
    }
    std::wstring w = widen(connection);
    SQLSMALLINT out_len = 0;
    SQLRETURN r = SQLDriverConnectW(dbc_, nullptr, reinterpret_cast<SQLWCHAR*>(&w[0]), SQL_NTS,
                                    nullptr, 0, &out_len, SQL_DRIVER_NOPROMPT);
    connected_ = ok(r);
    return connected_;
  }

  bool insert_daily(const std::vector<QuoteRow>& rows) override {
    Statement st(dbc_);
    // The date is a parameter too.
    if (!st.prepare((std::wstring(kDailyInsertHead) + L"?)").c_str())) return failed(st);
    // One unit: the rows all go in, or none of them does (a driver without
    // transactions stores them one by one).
    bool unit = begin();
    for (const QuoteRow& row : rows) {
      st.clear();
      if (!bind_numbers(st, row) || !st.text(7, row.code) ||
          !st.date(8, row.year, row.month, row.day) || !st.execute()) {
        failed(st);
        if (unit) rollback();
        return false;
      }
    }
    return !unit || commit();
  }

  bool begin() override {
    return ok(SQLSetConnectAttrW(dbc_, SQL_ATTR_AUTOCOMMIT,
                                 reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0));
  }
  bool commit() override {
    if (end(SQL_COMMIT)) return true;
    error_ = diagnostic(SQL_HANDLE_DBC, dbc_);
    rollback();
    return false;
  }
  void rollback() override { end(SQL_ROLLBACK); }

  Found day_row_exists(const std::string& code, const std::string& date_text) override {
    Statement st(dbc_);
    if (!st.prepare(kDayQuery) || !st.text(1, code) || !st.text(2, date_text) || !st.execute()) {
      failed(st);
      return Found::kError;
    }
    Found f = st.fetch();
    if (f == Found::kError) failed(st);
    return f;
  }

  bool insert_first_bar(const QuoteRow& row) override {
    Statement st(dbc_);
    if (!st.prepare(kFirstInsert) || !bind_numbers(st, row) || !st.text(7, row.code) ||
        !st.text(8, row.date_text) || !st.execute())
      return failed(st);
    return true;
  }

  std::string error() const override { return error_; }

 private:
  static bool bind_numbers(Statement& st, const QuoteRow& row) {
    return st.text(1, row.open) && st.text(2, row.high) && st.text(3, row.low) &&
           st.text(4, row.close) && st.text(5, row.amount) && st.text(6, row.volume);
  }

  bool failed(const Statement& st) {
    error_ = st.error();
    return false;
  }

  bool end(SQLSMALLINT how) {
    bool r = ok(SQLEndTran(SQL_HANDLE_DBC, dbc_, how));
    SQLSetConnectAttrW(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON),
                       0);
    return r;
  }

  SQLHENV env_ = SQL_NULL_HENV;
  SQLHDBC dbc_ = SQL_NULL_HDBC;
  bool connected_ = false;
  std::string error_;
};

}  // namespace

std::unique_ptr<QuoteStore> open_odbc_store(const std::string& connection) {
  std::unique_ptr<OdbcStore> s(new OdbcStore);
  if (!s->connect(connection)) return nullptr;
  return s;
}

}  // namespace vx
