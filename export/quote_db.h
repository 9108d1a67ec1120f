// The quote database: saveHQ appends daily bars to 日线数据, READ_STKINFO adds
// the first bar to stkcode unless day holds a row for it already. The export
// bodies are plain code over a small store interface; the stores themselves
// (ADO with the Jet provider by default, ODBC when VORNEX.ini names a
// connection string) live in the Windows-only sources.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "frame/callinfo.h"

namespace vx {

// One row of 日线数据 or stkcode: the six numbers already in their text form,
// the security text and the bar's date (its time's own calendar fields).
struct QuoteRow {
  std::string open, high, low, close, amount, volume;
  std::string code;          // SH600000, SZ000001
  int year = 0, month = 0, day = 0;
  std::string date_literal;  // #2024-01-02#
  std::string date_text;     // 2024-01-02
};

class QuoteStore {
 public:
  virtual ~QuoteStore() = default;
  // Inserts the rows into 日线数据 in order, as one unit: on false none of
  // them is stored.
  virtual bool insert_daily(const std::vector<QuoteRow>& rows) = 0;
  enum class Found { kYes, kNo, kError };
  // Whether day holds a row whose code and mDate equal the texts.
  virtual Found day_row_exists(const std::string& code, const std::string& date_text) = 0;
  // Inserts the row into stkcode.
  virtual bool insert_first_bar(const QuoteRow& row) = 0;
  // A unit of work: the statements from begin() to commit() take effect
  // together or not at all, and the database keeps what they read from
  // changing under them as far as it isolates units. begin() is false when
  // the store runs statements one by one (nothing to commit then); commit()
  // is false when the unit could not be made to last (it is then undone).
  virtual bool begin() = 0;
  virtual bool commit() = 0;
  virtual void rollback() = 0;
  // What the last failed statement reported (a state or error code), for
  // the log; never values or connection details.
  virtual std::string error() const = 0;
};

// Which store the settings name: [数据库] ODBC holds an ODBC connection
// string; without it the Jet database Stock.mdb through ADO.
struct StoreChoice {
  enum class Kind { kAdo, kOdbc, kUnusable } kind = Kind::kAdo;
  std::string connection;
};
StoreChoice read_store_choice();

// Connects to the chosen store; null when the connection cannot be made.
using StoreOpener = std::unique_ptr<QuoteStore> (*)(const StoreChoice& choice);

// "%.Nf" of v.
std::string format_fixed(double v, int decimals);
// The "%G" form with the given significant digits; the exponent always has
// at least two digits (1.23457E+07), whatever the C runtime prints.
std::string format_g(double v, int digits);

// The rows as each export writes them, dated by the bar's own date.
void daily_row(const QuoteBar& b, const std::string& code, QuoteRow* out);
void first_bar_row(const QuoteBar& b, const std::string& code, QuoteRow* out);

int saveHQ_impl(tagCALCINFO* ci, StoreOpener open);
int READ_STKINFO_impl(tagCALCINFO* ci, StoreOpener open);

}  // namespace vx
