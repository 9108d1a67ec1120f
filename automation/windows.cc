/*
 * Finds windows by title or position, reads list cells across a process boundary, and sends clicks
 * and text with SendMessageA, which returns only once the target has handled the message. The
 * searches walk siblings in Z order, and the host search also compares executable paths.
 * RemoteListView has to be opened before cells are read: open reserves a record and a text buffer
 * in the list's process, cell reuses both for each request, and close frees them.
 */
#include "automation/windows.h"

#include <commctrl.h>
#include <psapi.h>

#include <cstdint>
#include <cstring>

namespace vx {
namespace {

// The item record of the list-view text messages in the layout of the
// 32-bit common controls (LVITEMA up to iIndent): 40 bytes.
struct RemoteItem {
  uint32_t mask;
  int32_t iItem;
  int32_t iSubItem;
  uint32_t state;
  uint32_t stateMask;
  // Holds an address of the list's process, not of this one; the fixed 32-bit width keeps the
  // record at 40 bytes.
  uint32_t pszText;
  int32_t cchTextMax;
  int32_t iImage;
  uint32_t lParam;
  int32_t iIndent;
};
static_assert(sizeof(RemoteItem) == 40, "the remote item record is 40 bytes");

constexpr int kTitleCap = 256;  // 255 characters and the terminator

bool title_of(HWND w, char* buf) {
  buf[0] = '\0';
  // An empty title and a failed read both give 0, so callers treat the two alike and skip the
  // window.
  return GetWindowTextA(w, buf, kTitleCap) > 0;
}

}  // namespace

HWND FindChildByTitle(HWND parent, const char* text) {
  char title[kTitleCap];
  for (HWND w = GetWindow(parent, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
    if (title_of(w, title) && std::strstr(title, text)) return w;
  return nullptr;
}

HWND NthChild(HWND parent, int n) {
  HWND w = GetWindow(parent, GW_CHILD);
  // Stops early when the siblings run out: with two children, n = 1 gives the second and n = 2
  // gives null.
  for (int i = 0; i < n && w; ++i) w = GetWindow(w, GW_HWNDNEXT);
  return w;
}

bool ProcessExePath(DWORD pid, char* out, size_t cap) {
  out[0] = '\0';
  HANDLE p = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
  if (!p) return false;
  // The executable is the only entry needed, so it does not matter if the process has more modules
  // than the array takes.
  HMODULE mods[63];
  DWORD needed = 0;
  bool ok = false;
  // The first module of a process is its executable.
  if (EnumProcessModules(p, mods, 250, &needed) && needed >= sizeof(HMODULE)) {
    DWORD limit = cap < 255 ? static_cast<DWORD>(cap) : 255;
    DWORD n = GetModuleFileNameExA(p, mods[0], out, limit);
    // A cut path comes back with a length of limit and is rejected, so callers do not compare a
    // partial path. For cap = 260 the longest accepted path has 254 characters.
    ok = n > 0 && n < limit;
    if (!ok) out[0] = '\0';
  }
  CloseHandle(p);
  return ok;
}

bool WindowTextEquals(HWND w, const char* text) {
  char title[kTitleCap];
  return title_of(w, title) && std::strcmp(title, text) == 0;
}

HWND FindDescendant(HWND parent, const char* cls, const char* title) {
  if (!parent) return nullptr;
  // A match among the direct children wins over a deeper one, even one below an earlier child.
  if (HWND w = FindWindowExA(parent, nullptr, cls, title)) return w;
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (HWND w = FindDescendant(c, cls, title)) return w;
  return nullptr;
}

HWND FindHostWindowByTitle(const char* text) {
  char own[MAX_PATH + 1];
  DWORD n = GetModuleFileNameA(nullptr, own, MAX_PATH);
  // A length of MAX_PATH signals a cut path, which could not be matched against a full one.
  if (n == 0 || n >= MAX_PATH) return nullptr;
  own[n] = '\0';
  char title[kTitleCap], path[MAX_PATH];
  for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
    // The cheap title test comes first and spares opening the process of every other window.
    if (!title_of(w, title) || !std::strstr(title, text)) continue;
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (ProcessExePath(pid, path, sizeof path) && std::strcmp(path, own) == 0) return w;
  }
  return nullptr;
}

int ListRowCount(HWND list) {
  if (!list) return 0;
  return static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
}

bool RemoteListView::open(HWND list) {
  // Releases what an earlier open reserved, so one reader can be used for several lists in turn.
  close();
  list_ = list;
  rows_ = ListRowCount(list);
  DWORD pid = 0;
  GetWindowThreadProcessId(list, &pid);
  process_ = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_WRITE | PROCESS_VM_READ |
                             PROCESS_VM_OPERATION,
                         FALSE, pid);
  if (!process_) return false;
  remote_item_ = VirtualAllocEx(process_, nullptr, sizeof(RemoteItem), MEM_COMMIT, PAGE_READWRITE);
  remote_text_ = VirtualAllocEx(process_, nullptr, kCellCap, MEM_COMMIT, PAGE_READWRITE);
  // If just one of the two blocks was reserved, close frees it, and it also sets the row count
  // back to 0.
  if (!remote_item_ || !remote_text_) {
    close();
    return false;
  }
  return true;
}

bool RemoteListView::cell(int row, int column, char* out) {
  out[0] = '\0';
  // Both pointers are null before open, after a failed open and after close, so this one test
  // covers every unopened state.
  if (!remote_item_ || !remote_text_) return false;
  RemoteItem item{};
  item.iSubItem = column;
  item.pszText = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(remote_text_));
  item.cchTextMax = static_cast<int32_t>(kCellCap);
  SIZE_T n = 0;
  if (!WriteProcessMemory(process_, remote_item_, &item, sizeof item, &n) || n != sizeof item)
    return false;
  // The list has finished writing when this returns, so the buffer can be read at once and close
  // may free the blocks at any later time. The answer is not used: success here means that the
  // text was copied back.
  SendMessageA(list_, LVM_GETITEMTEXTA, static_cast<WPARAM>(row),
               reinterpret_cast<LPARAM>(remote_item_));
  if (!ReadProcessMemory(process_, remote_text_, out, kCellCap, &n) || n != kCellCap) {
    out[0] = '\0';
    return false;
  }
  out[kCellCap - 1] = '\0';  // the list's text may fill the buffer
  return true;
}

void RemoteListView::close() {
  if (process_) {
    // MEM_RELEASE requires a size of 0 and frees the whole block; it has to come before
    // CloseHandle, which ends access to the process.
    if (remote_item_) VirtualFreeEx(process_, remote_item_, 0, MEM_RELEASE);
    if (remote_text_) VirtualFreeEx(process_, remote_text_, 0, MEM_RELEASE);
    CloseHandle(process_);
  }
  process_ = nullptr;
  remote_item_ = remote_text_ = nullptr;
  list_ = nullptr;
  rows_ = 0;
}

void SendClick(HWND target) {
  HWND front = GetForegroundWindow();
  SendMessageA(target, WM_LBUTTONDOWN, 0, 0);
  SendMessageA(target, WM_LBUTTONUP, 0, 0);
  SetForegroundWindow(front);
}

void WriteCodeField(HWND field, const char* text) {
  HWND front = GetForegroundWindow();
  SetForegroundWindow(field);
  // The text is passed without a copy, so it has to stay valid only until this call returns.
  SendMessageA(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
  SetForegroundWindow(front);
}

}  // namespace vx
