/*
 * Performs GET requests over unencrypted HTTP. The constructor opens a session and a connection
 * that each get() reuses, while get() opens a request handle of its own and closes it before
 * returning. WinHTTP failures are reported through the flags of HttpAnswer. The body is gathered
 * in a local string and handed over only once complete, so an answer that is not ok has an empty
 * one.
 */
#include "dragon/win/http.h"

#include <windows.h>
#include <winhttp.h>

namespace qm {

namespace {

std::wstring widen(const std::string& s) {
  std::wstring w;
  if (s.empty()) return w;
  int n = MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  if (n <= 0) return w;
  w.resize(n);
  MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), &w[0], n);
  return w;
}

}  // namespace

HttpClient::HttpClient(const std::string& host, int port) {
  HINTERNET s = WinHttpOpen(L"QUMAT/1.0", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                            WINHTTP_NO_PROXY_BYPASS, 0);
  if (!s) return;
  WinHttpSetTimeouts(s, kHttpTimeoutMs, kHttpTimeoutMs, kHttpTimeoutMs, kHttpTimeoutMs);
  session_ = s;
  std::wstring whost = widen(host);
  // Connecting here sends nothing, so a set connection_ does not show that the host can be
  // reached. If it is null, get() returns an unanswered result.
  connection_ = WinHttpConnect(s, whost.c_str(), static_cast<INTERNET_PORT>(port), 0);
}

HttpClient::~HttpClient() {
  if (connection_) WinHttpCloseHandle(static_cast<HINTERNET>(connection_));
  if (session_) WinHttpCloseHandle(static_cast<HINTERNET>(session_));
}

HttpAnswer HttpClient::get(const std::string& target) {
  HttpAnswer a;
  if (!connection_) return a;
  std::wstring wtarget = widen(target);
  HINTERNET req = WinHttpOpenRequest(static_cast<HINTERNET>(connection_), L"GET", wtarget.c_str(),
                                     nullptr, WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, 0);
  if (!req) return a;
  // Wine honours the receive time-out for the response only through this
  // option; without it a server that accepts and never answers blocks.
  DWORD wait = kHttpTimeoutMs;
  WinHttpSetTimeouts(req, kHttpTimeoutMs, kHttpTimeoutMs, kHttpTimeoutMs, kHttpTimeoutMs);
  WinHttpSetOption(req, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &wait, sizeof wait);

  if (WinHttpSendRequest(req, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) &&
      WinHttpReceiveResponse(req, nullptr)) {
    // Set before the status is looked at: a 404 gives answered true and ok false.
    a.answered = true;
    DWORD status = 0, size = sizeof status;
    bool ok = WinHttpQueryHeaders(req, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                                  WINHTTP_HEADER_NAME_BY_INDEX, &status, &size,
                                  WINHTTP_NO_HEADER_INDEX) &&
              status == 200;
    std::string body;
    while (ok) {
      DWORD avail = 0;
      if (!WinHttpQueryDataAvailable(req, &avail)) {
        ok = false;
        break;
      }
      if (avail == 0) break;
      // Leaves room for one byte past the limit, which tells a body of exactly 16777216 bytes from
      // a longer one. The subtraction cannot wrap, since passing the limit clears ok and ends the
      // loop.
      if (avail > kMaxBodyBytes + 1 - body.size()) avail = static_cast<DWORD>(kMaxBodyBytes + 1 - body.size());
      size_t had = body.size();
      body.resize(had + avail);
      DWORD got = 0;
      if (!WinHttpReadData(req, &body[had], avail, &got)) {
        ok = false;
        break;
      }
      body.resize(had + got);
      if (body.size() > kMaxBodyBytes) ok = false;  // too large to be the list
      if (got == 0) break;
    }
    if (ok) a.body.swap(body);
    a.ok = ok;
  }
  WinHttpCloseHandle(req);
  return a;
}

}  // namespace qm
