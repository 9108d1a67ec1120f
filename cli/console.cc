/*
 * Turns GBK text into what a standard handle can take. Both forms of refuse go through err, and
 * out and err end in write, which looks at the handle on each call and picks the wide console path
 * or the byte path. Conversions in either direction pass through UTF-16: widen first, then narrow.
 * The shared g_encoding affects only the byte path, and only text written after
 * set_output_encoding.
 */
#include "cli/console.h"

#include <windows.h>

#include "host/csv_text.h"

namespace cli {
namespace {

constexpr UINT kGbk = 936;
Encoding g_encoding = Encoding::kUtf8;

std::wstring widen(const std::string& s, UINT cp) {
  if (s.empty()) return L"";
  // The first call has no buffer and only measures; the second fills. An empty string returned
  // earlier, since the API fails on a length of 0.
  int n = MultiByteToWideChar(cp, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(n, L'\0');
  MultiByteToWideChar(cp, 0, s.data(), static_cast<int>(s.size()), &w[0], n);
  return w;
}

std::string narrow(const std::wstring& w, UINT cp) {
  if (w.empty()) return "";
  int n = WideCharToMultiByte(cp, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(n, '\0');
  WideCharToMultiByte(cp, 0, w.data(), static_cast<int>(w.size()), &s[0], n, nullptr, nullptr);
  return s;
}

void write(DWORD which, const std::string& gbk) {
  HANDLE h = GetStdHandle(which);
  if (h == INVALID_HANDLE_VALUE || h == nullptr || gbk.empty()) return;
  DWORD mode;
  // NUL is a character device too, so only a successful GetConsoleMode proves a console.
  if (GetFileType(h) == FILE_TYPE_CHAR && GetConsoleMode(h, &mode)) {
    std::wstring w = widen(gbk, kGbk);
    // Goes out in pieces: 20000 units take 8192, 8192 and 3616 if each write completes. A failed
    // or empty write drops the rest instead of looping forever.
    for (size_t at = 0; at < w.size();) {
      DWORD part = static_cast<DWORD>(w.size() - at < 8192 ? w.size() - at : 8192), done = 0;
      if (!WriteConsoleW(h, w.data() + at, part, &done, nullptr) || done == 0) return;
      at += done;
    }
    return;
  }
  std::string bytes;
  // The scan may go byte by byte because a GBK trail byte is never 0x0A.
  for (char c : gbk) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  if (g_encoding == Encoding::kUtf8) bytes = gbk_to_utf8(bytes);
  for (size_t at = 0; at < bytes.size();) {
    DWORD done = 0;
    if (!WriteFile(h, bytes.data() + at, static_cast<DWORD>(bytes.size() - at), &done, nullptr) || done == 0) return;
    at += done;
  }
}

}  // namespace

void set_output_encoding(Encoding e) { g_encoding = e; }

void out(const std::string& gbk) { write(STD_OUTPUT_HANDLE, gbk); }
void err(const std::string& gbk) { write(STD_ERROR_HANDLE, gbk); }

int refuse(const std::string& why) {
  err("vxhost: " + why + "\n");
  return 2;
}

int refuse(const std::string& command, const std::string& why, int code) {
  err("vxhost " + command + ": " + why + "\n");
  return code;
}

std::string gbk_to_utf8(const std::string& gbk) { return narrow(widen(gbk, kGbk), CP_UTF8); }
std::string utf8_to_gbk(const std::string& utf8) { return narrow(widen(utf8, CP_UTF8), kGbk); }

std::string as_gbk(const std::string& file_text) {
  if (!th::looks_utf8(file_text)) return file_text;
  // Left in, the mark would reach GBK as a leading '?'.
  std::string t = file_text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? file_text.substr(3) : file_text;
  return utf8_to_gbk(t);
}

}  // namespace cli
