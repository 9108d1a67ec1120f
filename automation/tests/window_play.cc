/*
 * Creates Win32 windows that imitate a host and a trading client, and records the mouse-button and
 * text messages that reach them. window_proc and control_proc feed received(), and destroy_all
 * ends the windows and empties the records. A Player hands its scene to a child process through
 * environment variables and three named events. There the constructor of a global object makes the
 * windows before main, signals that they exist, and answers messages until told to quit or hang.
 * The child's exit code carries its click count back to finish().
 */
#include "automation/tests/window_play.h"

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <thread>

namespace play {
namespace {

const char kClass[] = "VxPlayWindow";
std::vector<HWND> made;
// The procedure each watched control had before. An entry must outlive its control, because
// control_proc looks it up for every message, those sent during destruction included.
std::map<HWND, WNDPROC> original;
// Counts button-down and button-up apart, so one full click adds 2; destroy_all leaves it as it
// is.
int clicks_received = 0;
int slow_text_ms = 0;

bool is_click(UINT m) { return m == WM_LBUTTONDOWN || m == WM_LBUTTONUP; }

// A recorded WM_SETTEXT keeps only the raw text pointer in lparam, which is good only while the
// message is handled; read the text from the window instead.
void note(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (is_click(m) || m == WM_SETTEXT) received().push_back({h, m, w, l});
  if (is_click(m)) ++clicks_received;
}

LRESULT CALLBACK window_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  note(h, m, w, l);
  return DefWindowProcA(h, m, w, l);
}

LRESULT CALLBACK control_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  note(h, m, w, l);
  // The sleep holds the window's thread, so requests add up: at 1200 ms four texts take 4800 ms
  // and a fifth ends at about 6000.
  if (m == LVM_GETITEMTEXTA && slow_text_ms > 0) Sleep(static_cast<DWORD>(slow_text_ms));
  return CallWindowProcA(original[h], h, m, w, l);
}

// Routes a control's messages through control_proc.
HWND watch(HWND h) {
  // Call it once per control: a second call would save control_proc as the control's own
  // procedure, and a message would then be passed to itself without end. A null handle leaves no
  // entry.
  if (h) original[h] = reinterpret_cast<WNDPROC>(
             SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(control_proc)));
  return h;
}

void ensure_class() {
  static bool done = false;
  if (done) return;
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
  WNDCLASSA wc{};
  wc.lpfnWndProc = window_proc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = kClass;
  RegisterClassA(&wc);
  done = true;
}

HWND keep(HWND h) {
  if (h) made.push_back(h);
  return h;
}

void set_cell(HWND list, int row, int col, const std::string& text) {
  LVITEMA it{};
  it.iSubItem = col;
  it.pszText = const_cast<char*>(text.c_str());
  SendMessageA(list, LVM_SETITEMTEXTA, row, reinterpret_cast<LPARAM>(&it));
}

// Rows travel to a second process in an environment variable: cells
// separated by \x1f, rows by \x1e, all in hex (Wine cuts the GBK text of
// a variable read back by its count of characters).
std::string to_hex(const std::string& s) {
  std::string hex;
  // Unsigned, because a signed byte such as 0xB1 would widen to ffffffb1 and be cut to "ff" by the
  // three-byte buffer.
  for (unsigned char c : s) {
    char two[3];
    std::snprintf(two, sizeof two, "%02x", c);
    hex += two;
  }
  return hex;
}

std::string from_hex(const std::string& hex) {
  std::string s;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    s += static_cast<char>(std::strtol(hex.substr(i, 2).c_str(), nullptr, 16));
  return s;
}

// Each row, the last included, ends with \x1e, so a row of empty cells differs from no row. Code
// 600000 with three empty cells is 10 bytes, or 20 hex digits.
std::string encode(const std::vector<Row>& rows) {
  std::string s;
  for (const Row& r : rows) s += r.code + '\x1f' + r.kind + '\x1f' + r.time + '\x1f' + r.value + '\x1e';
  return to_hex(s);
}

std::vector<Row> decode(const std::string& hex) {
  std::string s = from_hex(hex);
  std::vector<Row> rows;
  size_t pos = 0;
  while (pos < s.size()) {
    size_t end = s.find('\x1e', pos);
    std::string line = s.substr(pos, end - pos);
    std::vector<std::string> cells;
    size_t c = 0;
    while (true) {
      size_t e = line.find('\x1f', c);
      cells.push_back(line.substr(c, e == std::string::npos ? std::string::npos : e - c));
      if (e == std::string::npos) break;
      c = e + 1;
    }
    // Pads a short row with empty cells, so the four reads below stay in range; cells past the
    // fourth are dropped.
    cells.resize(4);
    rows.push_back({cells[0], cells[1], cells[2], cells[3]});
    pos = end == std::string::npos ? s.size() : end + 1;
  }
  return rows;
}

std::string env(const char* name) {
  // Room for 8191 characters, which for rows is 4095 bytes before hex. A longer value makes n the
  // size needed, and the result is empty as for an unset variable.
  char buf[8192];
  DWORD n = GetEnvironmentVariableA(name, buf, sizeof buf);
  return n && n < sizeof buf ? std::string(buf, n) : std::string();
}

// The second process: started with VX_PLAY_QUIT set, it shows its windows,
// says it is ready and answers messages until told to quit (or, told to
// hang, stops answering until then); its exit code is the number of clicks
// its windows received.
struct PlayerMain {
  // Runs while globals are built. Without VX_PLAY_QUIT it returns and the program goes on to main;
  // with it, each path ends in ExitProcess. The object stands below made and original because
  // globals of one file are built in order and this constructor uses both.
  PlayerMain() {
    std::string quit_name = env("VX_PLAY_QUIT");
    if (quit_name.empty()) return;
    HANDLE quit = OpenEventA(SYNCHRONIZE, FALSE, quit_name.c_str());
    HANDLE hang = OpenEventA(SYNCHRONIZE, FALSE, env("VX_PLAY_HANG").c_str());
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, env("VX_PLAY_READY").c_str());
    if (!quit || !hang || !ready) ExitProcess(1000);
    std::vector<Row> rows = decode(env("VX_PLAY_ROWS"));
    slow_text_ms = std::atoi(env("VX_PLAY_SLOW").c_str());
    AlertWindow alert = make_alert_window(from_hex(env("VX_PLAY_TITLE")).c_str(), rows);
    watch(alert.list);
    if (env("VX_PLAY_EVERY") == "1") {
      watch(make_genie_window(rows).list);
      make_tdx_order_window();
      make_tdx_client();
    }
    SetEvent(ready);
    HANDLE both[2] = {quit, hang};
    DWORD woke;
    // Index 0 is quit, 1 is hang, and 2 means messages are waiting. After 30 s with none of these
    // the loop ends, so a child whose parent died does not stay.
    while ((woke = MsgWaitForMultipleObjects(2, both, FALSE, 30000, QS_ALLINPUT)) == WAIT_OBJECT_0 + 2)
      pump_messages();
    // A plain wait takes no messages, so those sent to these windows stay unanswered until quit is
    // set or 30 s pass.
    if (woke == WAIT_OBJECT_0 + 1) WaitForSingleObject(quit, 30000);
    ExitProcess(static_cast<UINT>(clicks_received));
  }
} player_main;

}  // namespace

// PeekMessageA also delivers messages sent by other threads, though it returns only posted ones,
// so a call here answers a waiting SendMessage too.
void pump_messages() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}

std::vector<Msg>& received() {
  static std::vector<Msg> all;
  return all;
}

std::vector<Msg> clicks() {
  std::vector<Msg> out;
  for (const Msg& m : received())
    if (is_click(m.msg)) out.push_back(m);
  return out;
}

HWND make_window(const char* title, HWND parent, HWND owner) {
  ensure_class();
  DWORD style = parent ? WS_CHILD | WS_VISIBLE : WS_OVERLAPPEDWINDOW;
  return keep(CreateWindowExA(0, kClass, title, style, 0, 0, 400, 300, parent ? parent : owner,
                              nullptr, GetModuleHandleA(nullptr), nullptr));
}

HWND make_control(const char* cls, const char* title, HWND parent, DWORD style) {
  ensure_class();
  HWND h = CreateWindowExA(0, cls, title, WS_CHILD | WS_VISIBLE | style, 0, 0, 80, 20, parent,
                           nullptr, GetModuleHandleA(nullptr), nullptr);
  return watch(h);  // destroyed with its parent
}

HWND make_popup(const char* cls, const char* title, HWND owner) {
  ensure_class();
  HWND h = CreateWindowExA(0, cls, title, WS_POPUP, 0, 0, 80, 20, owner, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
  return keep(h);
}

HWND make_list(HWND parent, const std::vector<Row>& rows, int columns) {
  ensure_class();
  HWND list = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 300,
                              200, parent, nullptr, GetModuleHandleA(nullptr), nullptr);
  for (int c = 0; c < columns; ++c) {
    LVCOLUMNA col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.cx = 60;
    char name[16];
    std::snprintf(name, sizeof name, "col%d", c);
    col.pszText = name;
    SendMessageA(list, LVM_INSERTCOLUMNA, c, reinterpret_cast<LPARAM>(&col));
  }
  add_rows(list, rows);
  return list;
}

void add_rows(HWND list, const std::vector<Row>& rows) {
  for (const Row& r : rows) {
    // The count is the index after the last row, so new rows append: with 2 rows present the next
    // gets index 2.
    int n = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    LVITEMA it{};
    it.mask = LVIF_TEXT;
    it.iItem = n;
    it.pszText = const_cast<char*>(r.code.c_str());
    int row = static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&it)));
    set_cell(list, row, 1, r.kind);
    set_cell(list, row, 2, r.time);
    set_cell(list, row, 3, r.value);
  }
}

void clear_rows(HWND list) { SendMessageA(list, LVM_DELETEALLITEMS, 0, 0); }

AlertWindow make_alert_window(const char* title, const std::vector<Row>& rows) {
  AlertWindow a{};
  a.window = make_window(title);
  a.stop = make_control("Button", "停止预警", a.window);
  a.start = make_control("Button", "启动预警(&S)", a.window);
  make_control("Static", "预警条件", a.window);
  make_control("Static", "", a.window);
  a.list = make_list(a.window, rows);
  return a;
}

GenieWindow make_genie_window(const std::vector<Row>& rows) {
  GenieWindow g{};
  g.window = make_window("短线精灵");
  g.list = make_list(g.window, rows, 1);
  return g;
}

TdxOrderWindow make_tdx_order_window() {
  TdxOrderWindow t{};
  t.owner = make_window("委托");
  t.field = make_control("Edit", "", t.owner);
  make_control("Edit", "other", t.owner);
  t.button = make_popup("Button", "买入下单", t.owner);
  return t;
}

TdxClient make_tdx_client() {
  TdxClient c{};
  c.main = make_window("通达信网上交易V6.0 - 某证券");
  HWND pane = make_window("", c.main);
  c.buy_panel = make_window("买入", pane);
  c.buy_field = make_control("Edit", "", c.buy_panel);
  make_control("Edit", "price", c.buy_panel);
  c.buy_button = make_control("Button", "买入下单", c.buy_panel);
  HWND multi_panel = make_window("多户", pane);
  c.multi_field = make_control("Edit", "", multi_panel);
  make_control("Static", "多户策略", multi_panel);
  return c;
}

void destroy_all() {
  // Newest first, so children and owned popups go before their parents; IsWindow skips those
  // already gone. Must run on the thread that made the windows, since DestroyWindow fails on
  // another.
  for (auto it = made.rbegin(); it != made.rend(); ++it)
    if (IsWindow(*it)) DestroyWindow(*it);
  made.clear();
  original.clear();
  received().clear();
}

std::string text_of(HWND w) {
  char buf[512];
  int n = GetWindowTextA(w, buf, sizeof buf);
  return std::string(buf, n > 0 ? n : 0);
}

Player::Player(const std::string& exe, const char* title, const std::vector<Row>& rows,
               Scene scene) {
  // With the process id it keeps event names apart between Players and test programs; only the
  // last name advances it, so all three share one number.
  static int serial = 0;
  char ready_name[64], quit_name[64], hang_name[64];
  std::snprintf(ready_name, sizeof ready_name, "vx_play_ready_%lu_%d", GetCurrentProcessId(), serial);
  std::snprintf(hang_name, sizeof hang_name, "vx_play_hang_%lu_%d", GetCurrentProcessId(), serial);
  std::snprintf(quit_name, sizeof quit_name, "vx_play_quit_%lu_%d", GetCurrentProcessId(), serial++);
  // The events must exist before the process starts, because the child only opens them by name.
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, ready_name);
  quit_ = CreateEventA(nullptr, TRUE, FALSE, quit_name);
  hang_ = CreateEventA(nullptr, TRUE, FALSE, hang_name);
  SetEnvironmentVariableA("VX_PLAY_QUIT", quit_name);
  SetEnvironmentVariableA("VX_PLAY_HANG", hang_name);
  SetEnvironmentVariableA("VX_PLAY_READY", ready_name);
  SetEnvironmentVariableA("VX_PLAY_TITLE", to_hex(title).c_str());
  SetEnvironmentVariableA("VX_PLAY_ROWS", encode(rows).c_str());
  SetEnvironmentVariableA("VX_PLAY_EVERY", scene.every_window ? "1" : "0");
  SetEnvironmentVariableA("VX_PLAY_SLOW", std::to_string(scene.slow_text_ms).c_str());
  STARTUPINFOA si{};
  si.cb = sizeof si;
  std::string cmd = "\"" + exe + "\" --play";
  BOOL ok = CreateProcessA(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                           &pi_);
  // The child took its copy at creation; left set, these would turn a later copy of this program
  // into a player.
  for (const char* n : {"VX_PLAY_QUIT", "VX_PLAY_HANG", "VX_PLAY_READY", "VX_PLAY_TITLE",
                        "VX_PLAY_ROWS", "VX_PLAY_EVERY", "VX_PLAY_SLOW"})
    SetEnvironmentVariableA(n, nullptr);
  if (ok) {
    HANDLE both[2] = {ready, pi_.hProcess};
    ready_ = WaitForMultipleObjects(2, both, FALSE, 20000) == WAIT_OBJECT_0;
  } else {
    done_ = true;
  }
  CloseHandle(ready);
}

void Player::hang() {
  if (done_) return;
  SetEvent(hang_);
  // The window thread is inside its wait once the event was taken; a short
  // sleep covers the messages it was dispatching at that moment.
  Sleep(100);
}

DWORD Player::finish() {
  if (done_) return clicks_;
  done_ = true;
  SetEvent(quit_);
  WaitForSingleObject(pi_.hProcess, 20000);
  GetExitCodeProcess(pi_.hProcess, &clicks_);
  CloseHandle(pi_.hProcess);
  CloseHandle(pi_.hThread);
  CloseHandle(quit_);
  CloseHandle(hang_);
  return clicks_;
}

Player::~Player() { finish(); }

void run_threads(int threads, const std::function<void(int)>& body,
                 const std::function<void()>& idle) {
  // Manual reset, so one SetEvent releases all the threads.
  HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::vector<std::thread> running;
  std::vector<HANDLE> ended;
  for (int t = 0; t < threads; ++t) {
    HANDLE end = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ended.push_back(end);
    running.emplace_back([&body, go, end, t] {
      WaitForSingleObject(go, INFINITE);
      body(t);
      SetEvent(end);
    });
  }
  SetEvent(go);
  // Polls instead of joining, as a blocked thread would leave its windows unanswered. At most 64
  // threads: beyond that the wait fails, the loop ends and join blocks without taking messages.
  while (WaitForMultipleObjects(static_cast<DWORD>(ended.size()), ended.data(), TRUE, 0) ==
         WAIT_TIMEOUT) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
    pump_messages();
    if (idle) idle();
  }
  for (std::thread& t : running) t.join();
  for (HANDLE h : ended) CloseHandle(h);
  CloseHandle(go);
}

}  // namespace play
