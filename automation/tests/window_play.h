// The test program plays the host and the trading client: it creates their
// windows (an alert window with its list, the short-term signal window, the
// buttons, the client's order windows) in this process, or in a second
// process (this executable re-run, or a copy of it under another name) that
// shows an alert window until it is told to quit.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace play {

struct Row {
  std::string code, kind, time, value;
};

// Messages received by the windows of this process that record them.
struct Msg {
  HWND hwnd;
  UINT msg;
  WPARAM wparam;
  LPARAM lparam;
};
std::vector<Msg>& received();
// Only the mouse-button messages of the received ones.
std::vector<Msg> clicks();

// A top-level window of a recording class, or a control of a system class.
HWND make_window(const char* title, HWND parent = nullptr, HWND owner = nullptr);
HWND make_control(const char* cls, const char* title, HWND parent, DWORD style = 0);
// A top-level window of a system class (Button) with an owner.
HWND make_popup(const char* cls, const char* title, HWND owner);

// A report-style list view with four columns (or `columns`) and rows.
HWND make_list(HWND parent, const std::vector<Row>& rows, int columns = 4);
void add_rows(HWND list, const std::vector<Row>& rows);
void clear_rows(HWND list);

// The host's alert window: children in Z order "停止预警", "启动预警(&S)",
// two labels, then the list (the fifth child). Buttons record their clicks.
struct AlertWindow {
  HWND window, stop, start, list;
};
AlertWindow make_alert_window(const char* title, const std::vector<Row>& rows);

// Destroys every window made by the functions above.
void destroy_all();

// The text of a window.
std::string text_of(HWND w);

// A second process showing an alert window with rows until it is ended.
class Player {
 public:
  // exe: the program to run (this one, or a copy of it).
  Player(const std::string& exe, const char* title, const std::vector<Row>& rows);
  ~Player();
  bool ready() const { return ready_; }
  DWORD pid() const { return pi_.dwProcessId; }
  // Ends the process; returns the number of clicks its windows received.
  DWORD finish();

 private:
  PROCESS_INFORMATION pi_{};
  HANDLE quit_ = nullptr;
  bool ready_ = false;
  bool done_ = false;
  DWORD clicks_ = 0;
};

}  // namespace play
