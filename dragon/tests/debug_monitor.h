// Catches the texts that this process writes with OutputDebugString, the
// way a monitor without a debugger (DebugView) does: while it lives it owns
// the system's debug-output buffer and its two events.
#pragma once

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qt {

class DebugMonitor {
 public:
  DebugMonitor();
  ~DebugMonitor();
  DebugMonitor(const DebugMonitor&) = delete;
  DebugMonitor& operator=(const DebugMonitor&) = delete;

  bool running() const { return thread_.joinable(); }
  // The texts of this process received so far, in order.
  std::vector<std::string> texts();

 private:
  void run();

  HANDLE mapping_ = nullptr;
  HANDLE buffer_ready_ = nullptr;
  HANDLE data_ready_ = nullptr;
  const char* view_ = nullptr;
  std::atomic<bool> stop_{false};
  std::mutex mu_;
  std::vector<std::string> texts_;
  std::thread thread_;
};

}  // namespace qt
