/*
 * Receives this process's debug texts on a background thread, through the system's shared buffer
 * and two events. The thread starts only when the mapping, both events and the view were obtained,
 * and the destructor joins it before releasing them. The mutex guards the collected texts.
 */
#include "dragon/tests/debug_monitor.h"

#include <cstring>

namespace qt {

DebugMonitor::DebugMonitor() {
  // The buffer: the writer's process id, then the text and its terminator.
  mapping_ = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, "DBWIN_BUFFER");
  buffer_ready_ = CreateEventA(nullptr, FALSE, FALSE, "DBWIN_BUFFER_READY");
  data_ready_ = CreateEventA(nullptr, FALSE, FALSE, "DBWIN_DATA_READY");
  if (!mapping_ || !buffer_ready_ || !data_ready_) return;
  view_ = static_cast<const char*>(MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, 4096));
  if (view_) thread_ = std::thread([this] { run(); });
}

DebugMonitor::~DebugMonitor() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (view_) UnmapViewOfFile(view_);
  for (HANDLE h : {mapping_, buffer_ready_, data_ready_})
    if (h) CloseHandle(h);
}

std::vector<std::string> DebugMonitor::texts() {
  std::lock_guard<std::mutex> hold(mu_);
  return texts_;
}

void DebugMonitor::run() {
  SetEvent(buffer_ready_);
  while (!stop_) {
    // The 50 ms limit lets the loop notice stop_ while nothing is being written.
    if (WaitForSingleObject(data_ready_, 50) != WAIT_OBJECT_0) continue;
    DWORD pid;
    std::memcpy(&pid, view_, sizeof pid);
    if (pid == GetCurrentProcessId()) {
      std::lock_guard<std::mutex> hold(mu_);
      texts_.emplace_back(view_ + sizeof pid, strnlen(view_ + sizeof pid, 4096 - sizeof pid));
    }
    // Signalled after other processes' texts too, since their writers wait for this event.
    SetEvent(buffer_ready_);
  }
}

}  // namespace qt
