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

// The store the settings choose.
std::unique_ptr<QuoteStore> open_quote_store(const StoreChoice& choice);

// Texts between the host's code page and UTF-16.
std::wstring widen(const std::string& s);
std::string narrow(const std::wstring& s);

}  // namespace vx
