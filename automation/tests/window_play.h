// The test program plays the host and the trading client: it creates their
// windows (an alert window with its list, the short-term signal window, the
// buttons, the client's order windows) in this process, or in a second
// process (this executable re-run, or a copy of it under another name) that
// shows an alert window until it is told to quit.
#pragma once

#include <windows.h>

#include <functional>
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

// The short-term signal window "短线精灵" with a one-column list (its first
// child) of the rows' codes.
struct GenieWindow {
  HWND window, list;
};
GenieWindow make_genie_window(const std::vector<Row>& rows);

// The window of the trading client that TDX looks for: a top-level "Button"
// titled "买入下单" whose owner's first child is the code field.
struct TdxOrderWindow {
  HWND owner, field, button;
};
TdxOrderWindow make_tdx_order_window();

// The trading client's main window as TDXTrade looks for it (its title
// holds "通达信网上交易"): a buy panel with the code field first and the
// "买入下单" button, and a multi-account panel with its field first and the
// "多户策略" label, both in a pane below the main window.
struct TdxClient {
  HWND main, buy_panel, buy_field, buy_button, multi_field;
};
TdxClient make_tdx_client();

// Destroys every window made by the functions above.
void destroy_all();

// The text of a window.
std::string text_of(HWND w);

// What a second process shows besides its alert window.
struct Scene {
  // Also the signal window (with the same rows), the TDX order window and
  // the trading client's main window.
  bool every_window = false;
  // Each list-view text request is answered after this many milliseconds.
  int slow_text_ms = 0;
};

// A second process showing an alert window with rows until it is ended.
class Player {
 public:
  // exe: the program to run (this one, or a copy of it).
  Player(const std::string& exe, const char* title, const std::vector<Row>& rows,
         Scene scene = Scene());
  ~Player();
  bool ready() const { return ready_; }
  DWORD pid() const { return pi_.dwProcessId; }
  // The process's window thread stops taking messages until it is ended: a
  // hung program, as the host or the trading client can be.
  void hang();
  // Ends the process; returns the number of clicks its windows received.
  DWORD finish();

 private:
  PROCESS_INFORMATION pi_{};
  HANDLE quit_ = nullptr;
  HANDLE hang_ = nullptr;
  bool ready_ = false;
  bool done_ = false;
  DWORD clicks_ = 0;
};

// Dispatches the messages waiting for this thread's windows.
void pump_messages();

// Runs body(0) to body(threads - 1) on threads of their own, started at
// once, and takes this thread's messages until all have ended, calling
// idle (when given) between rounds of messages: the windows this thread
// made answer the other threads' messages meanwhile, as the host's window
// thread does while a formula runs on another thread.
void run_threads(int threads, const std::function<void(int)>& body,
                 const std::function<void()>& idle = nullptr);

}  // namespace play
