// What both quote stores share: the choice between them, the statements
// they run, and texts between the host's code page and UTF-16.
#include <windows.h>

#include "export/stores.h"

namespace vx {

// Holds the SQL that both stores run, picks the store for a choice, and converts text in two
// passes, the first call measuring the length and the second filling the string.
const wchar_t kDailyInsertHead[] =
    L"INSERT INTO 日线数据 (mOpen, mHigh, mLow, mClose, mAmount, mVolume, Code, mDate) "
    L"VALUES (?, ?, ?, ?, ?, ?, ?, ";
const wchar_t kDayQuery[] = L"SELECT * FROM day WHERE code = ? AND mDate = ?";
const wchar_t kFirstInsert[] =
    L"INSERT INTO stkcode (mOpen, mHigh, mLow, mClose, mAmount, mVolume, Code, mDate) "
    L"VALUES (?, ?, ?, ?, ?, ?, ?, ?)";

std::unique_ptr<QuoteStore> open_quote_store(const StoreChoice& choice) {
  switch (choice.kind) {
    case StoreChoice::Kind::kOdbc: return open_odbc_store(choice.connection);
    case StoreChoice::Kind::kAdo: return open_ado_store();
    // kUnusable lands here: null, the same as a failed connection.
    default: return nullptr;
  }
}

std::wstring widen(const std::string& s) {
  if (s.empty()) return std::wstring();
  int n = MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  // n counts no terminator because the length is passed explicitly; 0 means the conversion failed
  // and gives an empty string.
  std::wstring w(n > 0 ? n : 0, L'\0');
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), &w[0], n);
  return w;
}

std::string narrow(const std::wstring& w) {
  if (w.empty()) return std::string();
  // A character the code page lacks may come out as a substitute.
  int n = WideCharToMultiByte(CP_ACP, 0, w.data(), static_cast<int>(w.size()), nullptr, 0,
                              nullptr, nullptr);
  std::string s(n > 0 ? n : 0, '\0');
  if (n > 0)
    WideCharToMultiByte(CP_ACP, 0, w.data(), static_cast<int>(w.size()), &s[0], n, nullptr,
                        nullptr);
  return s;
}

}  // namespace vx
