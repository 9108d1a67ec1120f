// Window and process operations on the windows of the host and of the
// trading client. Windows only.
#pragma once

#include <windows.h>

#include <cstddef>

namespace vx {

// The text of a cell of a list view is at most 511 bytes and a zero byte.
constexpr size_t kCellCap = 512;

// The first direct child of parent in Z order whose title (at most 255
// characters) is not empty and contains text as a byte substring; null when
// none does. With the desktop window as parent it searches the top-level
// windows.
HWND FindChildByTitle(HWND parent, const char* text);

// The child at position n (0-based) of parent in Z order, or null.
HWND NthChild(HWND parent, int n);

// The full path of the executable of process pid into out (cap bytes).
// False, with out empty, when the process cannot be opened or its modules
// cannot be listed.
bool ProcessExePath(DWORD pid, char* out, size_t cap);

// True when the window's title (at most 255 characters) is not empty and
// equals text byte for byte.
bool WindowTextEquals(HWND w, const char* text);

// A window below parent (at any depth) of exactly that class and title,
// asked first of the direct children, then of each child's tree in Z order;
// null for a null parent or when there is none.
HWND FindDescendant(HWND parent, const char* cls, const char* title);

// Reads the cell texts of a list view that may live in another process: an
// LVITEMA record and a text buffer are reserved inside the list's process,
// the list fills the buffer, and the buffer is copied back.
class RemoteListView {
 public:
  RemoteListView() = default;
  ~RemoteListView() { close(); }
  RemoteListView(const RemoteListView&) = delete;
  RemoteListView& operator=(const RemoteListView&) = delete;

  // Takes the row count and opens the list's process. False when the process
  // cannot be opened or the two remote blocks cannot be reserved: no cell can
  // be read then.
  bool open(HWND list);
  int rows() const { return rows_; }
  // The text of one cell into out (kCellCap bytes, always terminated). False
  // when the record could not be copied in or the text out (out is empty).
  bool cell(int row, int column, char* out);
  void close();

 private:
  HWND list_ = nullptr;
  int rows_ = 0;
  HANDLE process_ = nullptr;
  void* remote_item_ = nullptr;
  void* remote_text_ = nullptr;
};

// Notes the foreground window, sends a left click (button down, button up,
// both with wParam and lParam 0) to target and gives the foreground back.
void SendClick(HWND target);

// Notes the foreground window, brings the field to the foreground, sends it
// WM_SETTEXT with text, and gives the foreground back.
void WriteCodeField(HWND field, const char* text);

// The first top-level window in Z order whose title contains text and whose
// process runs the same executable as this process (byte-for-byte equal
// paths): a window of the host program, never one of another program that
// happens to carry the same title. Null when there is none.
HWND FindHostWindowByTitle(const char* text);

// The row count of a list view (LVM_GETITEMCOUNT); 0 for a null window.
int ListRowCount(HWND list);

}  // namespace vx
