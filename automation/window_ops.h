// Window and process operations on the windows of the host and of the
// trading client. Windows only.
//
// Every message goes through a WindowBudget: a window whose thread has
// stopped taking messages (a hung host or client) would otherwise hold the
// calling thread, and with it the host, until that thread takes messages
// again.
#pragma once

#include <windows.h>

#include <cstddef>

#include "automation/list_item.h"

namespace vx {

// The text of a cell of a list view is at most 511 bytes and a zero byte.
constexpr size_t kCellCap = 512;

// A window title: 255 characters and the terminator.
constexpr int kTitleCap = 256;

// The waiting one export call may do on the windows it talks to: each
// message waits at most kMessageWaitMs for its answer (SendMessageTimeout
// with SMTO_ABORTIFHUNG), and all messages of the call together no longer
// than kCallWaitMs from the budget's creation. Once a message goes
// unanswered the budget is spent: nothing more is sent through it, every
// operation below that needs a message fails, and the export reports the
// window as not responding. One budget per call, on the calling thread.
class WindowBudget {
 public:
  static constexpr DWORD kMessageWaitMs = 2000;
  static constexpr DWORD kCallWaitMs = 5000;

  WindowBudget();
  WindowBudget(const WindowBudget&) = delete;
  WindowBudget& operator=(const WindowBudget&) = delete;

  // Sends msg and gives the window's answer in *answer (when not null).
  // False, and the budget spent, when no answer came in time; false at once
  // when the budget was spent before.
  bool send(HWND w, UINT msg, WPARAM wparam, LPARAM lparam, LRESULT* answer = nullptr);

  // The title of w into buf (kTitleCap bytes, always terminated); false
  // when it is empty or could not be had in time (buf is then empty). A
  // window of another process, or of the calling thread, is read as
  // GetWindowTextA reads it, without waiting; a window of another thread of
  // this process is asked by WM_GETTEXT through the budget, since
  // GetWindowTextA would wait for it without bound (into a buffer of its
  // own, left to it when it does not answer in time: it may still write
  // there later).
  bool title(HWND w, char* buf);

  bool spent() const { return spent_; }

 private:
  DWORD start_;
  bool spent_ = false;
};

// The first direct child of parent in Z order whose title (at most 255
// characters) is not empty and contains text as a byte substring; null when
// none does or the budget ran out. With the desktop window as parent it
// searches the top-level windows.
HWND FindChildByTitle(HWND parent, const char* text, WindowBudget& budget);

// The child at position n (0-based) of parent in Z order, or null.
HWND NthChild(HWND parent, int n);

// The full path of the executable of process pid into out (cap bytes).
// False, with out empty, when the process cannot be opened or its modules
// cannot be listed.
bool ProcessExePath(DWORD pid, char* out, size_t cap);

// True when the window's title (at most 255 characters) is not empty and
// equals text byte for byte; false as well when it could not be had in time.
bool WindowTextEquals(HWND w, const char* text, WindowBudget& budget);

// A window below parent (at any depth) of exactly that class and title,
// asked first of the direct children, then of each child's tree in Z order;
// null for a null parent or when there is none. Sends no message.
HWND FindDescendant(HWND parent, const char* cls, const char* title);

// Reads the cell texts of a list view that may live in another process: an
// LVITEMA record, in the layout of the list's process (32-bit or 64-bit),
// and a text buffer are reserved inside the list's process, the list fills
// the buffer, and the buffer is copied back. Its messages go
// through the budget given to open, which must outlive the reader's use.
class RemoteListView {
 public:
  RemoteListView() = default;
  ~RemoteListView() { close(); }
  RemoteListView(const RemoteListView&) = delete;
  RemoteListView& operator=(const RemoteListView&) = delete;

  // Takes the row count and opens the list's process. False when the list
  // does not answer, the process cannot be opened, its kind (32-bit or
  // 64-bit) cannot be had or the two remote blocks cannot be reserved: no
  // cell can be read then.
  bool open(HWND list, WindowBudget& budget);
  int rows() const { return rows_; }
  // The text of one cell into out (kCellCap bytes, always terminated). False
  // when the record could not be copied in, the list did not answer, or the
  // text could not be copied out (out is empty).
  bool cell(int row, int column, char* out);
  // Releases the remote blocks, except after a text request the list did
  // not answer: the list may still answer it later and write into them, so
  // they are left to its process.
  void close();

 private:
  HWND list_ = nullptr;
  WindowBudget* budget_ = nullptr;
  int rows_ = 0;
  HANDLE process_ = nullptr;
  ListItemLayout layout_{};
  void* remote_item_ = nullptr;
  void* remote_text_ = nullptr;
  bool request_pending_ = false;
};

// Notes the foreground window, sends a left click (button down, button up,
// both with wParam and lParam 0) to target and gives the foreground back.
// False when the target did not answer.
bool SendClick(HWND target, WindowBudget& budget);

// Notes the foreground window, brings the field to the foreground, sends it
// WM_SETTEXT with a copy of text, and gives the foreground back. False when
// the field did not answer (the copy is then left to it).
bool WriteCodeField(HWND field, const char* text, WindowBudget& budget);

// The first top-level window in Z order whose title contains text and whose
// process runs the same executable as this process (byte-for-byte equal
// paths): a window of the host program, never one of another program that
// happens to carry the same title. Null when there is none or the budget
// ran out.
HWND FindHostWindowByTitle(const char* text, WindowBudget& budget);

// The row count of a list view (LVM_GETITEMCOUNT) into *rows; 0 for a null
// window. False when the list did not answer (*rows is then 0).
bool ListRowCount(HWND list, WindowBudget& budget, int* rows);

}  // namespace vx
