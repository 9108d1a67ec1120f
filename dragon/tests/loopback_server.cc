/*
 * Answers HTTP requests on the loopback address from one background thread, one connection at a
 * time, with replies made by the caller's handler. The constructor binds a port and starts the
 * thread, which polls for connections, logs each request line and sends the reply. The log is
 * shared with the caller under a mutex, while the stop flag is polled so that destruction can join
 * the thread.
 */
#include "dragon/tests/loopback_server.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>

namespace qt {

namespace {

struct WinsockUp {
  WinsockUp() {
    WSADATA d;
    WSAStartup(MAKEWORD(2, 2), &d);
  }
};

// The local static runs WSAStartup once, on first use; socket calls fail before it.
void winsock() { static WinsockUp up; }

// 1500 ms splits into 1 s and 500000 µs. A connection closed by the peer also counts as readable,
// and recv then returns 0.
bool readable(SOCKET s, int ms) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(s, &set);
  timeval tv{ms / 1000, (ms % 1000) * 1000};
  return select(0, &set, nullptr, nullptr, &tv) > 0;
}

SOCKET bound_socket(int* port) {
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return s;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port, which getsockname reads back.
  a.sin_port = 0;
  int len = sizeof a;
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    closesocket(s);
    return INVALID_SOCKET;
  }
  *port = ntohs(a.sin_port);
  return s;
}

}  // namespace

// Binds a port and lets it go without listening, for a connection that should be refused; 0 if
// binding failed.
int closed_port() {
  winsock();
  int port = 0;
  SOCKET s = bound_socket(&port);
  if (s != INVALID_SOCKET) closesocket(s);
  return port;
}

LoopbackServer::LoopbackServer(Handler handler) : handler_(std::move(handler)) {
  winsock();
  SOCKET s = bound_socket(&port_);
  if (s == INVALID_SOCKET) return;
  if (listen(s, 16) != 0) {
    closesocket(s);
    return;
  }
  // Set before the thread starts, because run() reads it at once.
  listener_ = static_cast<unsigned>(s);
  thread_ = std::thread([this] { run(); });
}

// The join comes before the closing: the thread uses the listener and hung_ without a lock.
LoopbackServer::~LoopbackServer() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (listener_ != ~0u) closesocket(static_cast<SOCKET>(listener_));
  for (unsigned s : hung_) closesocket(static_cast<SOCKET>(s));
}

std::vector<std::string> LoopbackServer::requests() {
  std::lock_guard<std::mutex> lock(mu_);
  return lines_;
}

// "GET /a?p=1 HTTP/1.1" gives "/a?p=1"; a line without two spaces is kept whole, though the
// handler gets an empty target for it.
std::vector<std::string> LoopbackServer::targets() {
  std::vector<std::string> out;
  for (const std::string& line : requests()) {
    size_t a = line.find(' '), b = line.rfind(' ');
    out.push_back(a == std::string::npos || b <= a ? line : line.substr(a + 1, b - a - 1));
  }
  return out;
}

void LoopbackServer::run() {
  SOCKET l = static_cast<SOCKET>(listener_);
  while (!stop_) {
    // The short wait bounds how long a stop goes unnoticed.
    if (!readable(l, 50)) continue;
    SOCKET c = accept(l, nullptr, nullptr);
    if (c == INVALID_SOCKET) continue;
    serve(static_cast<unsigned>(c));
  }
}

void LoopbackServer::serve(unsigned sock) {
  SOCKET c = static_cast<SOCKET>(sock);
  std::string head;
  char buf[4096];
  // The request head, read with a bound in time and size.
  for (int waits = 0; head.find("\r\n\r\n") == std::string::npos && head.size() < 65536;) {
    if (!readable(c, 100)) {
      // Silent waits add up over the whole head, about 3 s in all; data arriving doesn't reset
      // them.
      if (++waits > 30 || stop_) break;
      continue;
    }
    int n = recv(c, buf, sizeof buf, 0);
    if (n <= 0) break;
    head.append(buf, n);
  }
  size_t eol = head.find("\r\n");
  if (eol == std::string::npos) {
    closesocket(c);
    return;
  }
  std::string line = head.substr(0, eol);
  {
    // Logged before the handler runs, so hung requests count too, and the lock is released before
    // the handler is called.
    std::lock_guard<std::mutex> lock(mu_);
    lines_.push_back(line);
  }
  size_t a = line.find(' '), b = line.rfind(' ');
  std::string target = a == std::string::npos || b <= a ? "" : line.substr(a + 1, b - a - 1);
  Reply r = handler_(target);
  if (r.hang) {
    hung_.push_back(sock);  // closed when the server stops
    return;
  }
  std::string reason = r.status == 200 ? "OK" : "Error";
  std::string out = "HTTP/1.1 " + std::to_string(r.status) + " " + reason +
                    "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
                    std::to_string(r.body.size()) + "\r\nConnection: close\r\n\r\n";
  out += r.body;
  size_t sent = 0;
  while (sent < out.size() && !stop_) {
    // send takes an int and may accept less than asked, so the body goes out in pieces of at most
    // 1 MiB.
    int chunk = static_cast<int>(std::min<size_t>(out.size() - sent, 1 << 20));
    int n = send(c, out.data() + sent, chunk, 0);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  // Ends the sending side only; closing with unread input could reset the connection and lose the
  // reply.
  shutdown(c, SD_SEND);
  // Let the client read to the end before the socket goes.
  for (int i = 0; i < 20 && readable(c, 50); ++i)
    if (recv(c, buf, sizeof buf, 0) <= 0) break;
  closesocket(c);
}

}  // namespace qt
