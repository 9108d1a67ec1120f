// One HTTP GET through WinHTTP, bounded in time and size.
#pragma once

#include <string>

namespace qm {

struct HttpAnswer {
  bool answered = false;  // a response came back (any status)
  bool ok = false;        // status 200 and the whole body read
  std::string body;       // the body bytes when ok
};

constexpr int kHttpTimeoutMs = 5000;
constexpr size_t kMaxBodyBytes = 16u * 1024u * 1024u;

class HttpClient {
 public:
  HttpClient(const std::string& host, int port);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // GET of a path with its query (ASCII), at the client's host.
  HttpAnswer get(const std::string& target);

 private:
  void* session_ = nullptr;
  void* connection_ = nullptr;
};

}  // namespace qm
