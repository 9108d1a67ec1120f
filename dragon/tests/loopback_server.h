// A small HTTP server on 127.0.0.1 for the QUMAT tests and benchmark: a
// thread of the test program, on a port chosen at run time, that answers
// each request from a handler and records the request lines. It stops (and
// closes every connection) when destroyed.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qt {

struct Reply {
  int status = 200;
  std::string body;
  bool hang = false;  // accept the request and never answer
};

class LoopbackServer {
 public:
  using Handler = std::function<Reply(const std::string& target)>;
  explicit LoopbackServer(Handler handler);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  bool running() const { return listener_ != ~0u; }
  int port() const { return port_; }
  // Request lines so far ("GET /x HTTP/1.1"), in arrival order.
  std::vector<std::string> requests();
  // The targets (path and query) of those requests.
  std::vector<std::string> targets();

 private:
  void run();
  void serve(unsigned sock);

  Handler handler_;
  unsigned listener_ = ~0u;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::mutex mu_;
  std::vector<std::string> lines_;
  std::vector<unsigned> hung_;
  std::thread thread_;
};

// A port on 127.0.0.1 that nothing listens on (bound, then closed).
int closed_port();

}  // namespace qt
