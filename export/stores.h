// The two quote stores (Windows only).
#pragma once

#include <memory>
#include <string>

#include "export/quote_db.h"

namespace vx {

// ODBC through the system's driver manager, with a connection string in the
// host's code page. Null when the connection cannot be made.
std::unique_ptr<QuoteStore> open_odbc_store(const std::string& connection);

// ADO with the Jet 4.0 provider on Stock.mdb in the current folder. COM must
// be initialised on the calling thread by the host; without it, as without
// the provider or the file, the result is null.
std::unique_ptr<QuoteStore> open_ado_store();

// The statements both stores run. Values go in as parameters, in the order
// of the columns named. The daily insert is kDailyInsertHead followed by
// the date (a parameter, or ADO's date literal) and ")".
extern const wchar_t kDailyInsertHead[];  // into 日线数据
extern const wchar_t kDayQuery[];         // the row of day for a code and date
extern const wchar_t kFirstInsert[];      // into stkcode

// The store the settings choose.
std::unique_ptr<QuoteStore> open_quote_store(const StoreChoice& choice);

// Texts between the host's code page and UTF-16.
std::wstring widen(const std::string& s);
std::string narrow(const std::wstring& s);

}  // namespace vx
