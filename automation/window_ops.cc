#include "automation/window_ops.h"

#include <commctrl.h>
#include <psapi.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace vx {
namespace {

// The layout of the list-view item record in the list's process: 32-bit
// when that process runs under WoW64 or the system is 32-bit, 64-bit
// otherwise. False when the processes' kinds cannot be had.
bool ListItemLayoutOf(HANDLE process, ListItemLayout* layout) {
  BOOL this_wow64 = FALSE, list_wow64 = FALSE;
  if (!IsWow64Process(GetCurrentProcess(), &this_wow64) || !IsWow64Process(process, &list_wow64))
    return false;
  *layout = list_item_layout(
      list_process_pointer_bytes(sizeof(void*) == 8, this_wow64 != FALSE, list_wow64 != FALSE));
  return layout->size != 0;
}

}  // namespace

WindowBudget::WindowBudget() : start_(GetTickCount()) {}

bool WindowBudget::send(HWND w, UINT msg, WPARAM wparam, LPARAM lparam, LRESULT* answer) {
  if (answer) *answer = 0;
  if (spent_) return false;
  // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x00000100 it
  // gives 0x200, or 512 ms.
  DWORD used = GetTickCount() - start_;
  if (used >= kCallWaitMs) {
    spent_ = true;
    return false;
  }
  DWORD_PTR result = 0;
  // The wait is the smaller of the message limit and what the call has left: after 1000 ms it is
  // 2000 ms, after 4200 ms only 800 ms. The check above keeps the remainder from reaching zero.
  if (SendMessageTimeoutA(w, msg, wparam, lparam, SMTO_ABORTIFHUNG,
                          std::min(kMessageWaitMs, kCallWaitMs - used), &result)) {
    if (answer) *answer = static_cast<LRESULT>(result);
    return true;
  }
  // A window that is gone answers nothing, as SendMessage gives 0 then;
  // only a window that is there and did not answer spends the budget.
  if (!IsWindow(w)) return true;
  spent_ = true;
  return false;
}

bool WindowBudget::title(HWND w, char* buf) {
  buf[0] = '\0';
  DWORD pid = 0;
  DWORD thread = GetWindowThreadProcessId(w, &pid);
  if (pid != GetCurrentProcessId() || thread == GetCurrentThreadId())
    return GetWindowTextA(w, buf, kTitleCap) > 0;
  if (spent_) return false;
  // The window writes straight into the buffer, maybe long after a request
  // that timed out: the buffer is then left to it.
  std::unique_ptr<char[]> text(new char[kTitleCap]());
  LRESULT n = 0;
  if (!send(w, WM_GETTEXT, kTitleCap, reinterpret_cast<LPARAM>(text.get()), &n)) {
    (void)text.release();
    return false;
  }
  // A window destroyed in the meantime ends here too, since send then returns true with an answer
  // of 0.
  if (n <= 0) return false;
  text[kTitleCap - 1] = '\0';
  std::strcpy(buf, text.get());
  return buf[0] != '\0';
}

HWND FindChildByTitle(HWND parent, const char* text, WindowBudget& budget) {
  char title[kTitleCap];
  // A title that times out spends the budget and ends the walk, so null means "no such window"
  // only while budget.spent() is still false.
  for (HWND w = GetWindow(parent, GW_CHILD); w && !budget.spent(); w = GetWindow(w, GW_HWNDNEXT))
    if (budget.title(w, title) && std::strstr(title, text)) return w;
  return nullptr;
}

HWND NthChild(HWND parent, int n) {
  HWND w = GetWindow(parent, GW_CHILD);
  for (int i = 0; i < n && w; ++i) w = GetWindow(w, GW_HWNDNEXT);
  return w;
}

bool ProcessExePath(DWORD pid, char* out, size_t cap) {
  out[0] = '\0';
  HANDLE p = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
  if (!p) return false;
  // Only the first handle is used, so a module list cut at the 250 bytes passed below still
  // serves.
  HMODULE mods[63];
  DWORD needed = 0;
  bool ok = false;
  // The first module of a process is its executable.
  if (EnumProcessModules(p, mods, 250, &needed) && needed >= sizeof(HMODULE)) {
    DWORD limit = cap < 255 ? static_cast<DWORD>(cap) : 255;
    DWORD n = GetModuleFileNameExA(p, mods[0], out, limit);
    // A length equal to limit means the path was cut. With a 260-byte buffer limit is 255, so a
    // path of 254 characters passes and a longer one fails.
    ok = n > 0 && n < limit;
    if (!ok) out[0] = '\0';
  }
  CloseHandle(p);
  return ok;
}

bool WindowTextEquals(HWND w, const char* text, WindowBudget& budget) {
  char title[kTitleCap];
  return budget.title(w, title) && std::strcmp(title, text) == 0;
}

HWND FindDescendant(HWND parent, const char* cls, const char* title) {
  if (!parent) return nullptr;
  // The direct children are all tried before any descent; after that the whole tree of one child
  // is searched before the next child's.
  if (HWND w = FindWindowExA(parent, nullptr, cls, title)) return w;
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (HWND w = FindDescendant(c, cls, title)) return w;
  return nullptr;
}

HWND FindHostWindowByTitle(const char* text, WindowBudget& budget) {
  char own[MAX_PATH + 1];
  DWORD n = GetModuleFileNameA(nullptr, own, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return nullptr;
  own[n] = '\0';
  char title[kTitleCap], path[MAX_PATH];
  for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w && !budget.spent();
       w = GetWindow(w, GW_HWNDNEXT)) {
    // Testing the title first means that a process is opened only for windows that could match.
    if (!budget.title(w, title) || !std::strstr(title, text)) continue;
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (ProcessExePath(pid, path, sizeof path) && std::strcmp(path, own) == 0) return w;
  }
  return nullptr;
}

bool ListRowCount(HWND list, WindowBudget& budget, int* rows) {
  *rows = 0;
  if (!list) return true;
  LRESULT n = 0;
  if (!budget.send(list, LVM_GETITEMCOUNT, 0, 0, &n)) return false;
  *rows = n > 0 ? static_cast<int>(n) : 0;
  return true;
}

bool RemoteListView::open(HWND list, WindowBudget& budget) {
  close();
  list_ = list;
  budget_ = &budget;
  if (!ListRowCount(list, budget, &rows_)) return false;
  DWORD pid = 0;
  GetWindowThreadProcessId(list, &pid);
  process_ = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_WRITE | PROCESS_VM_READ |
                             PROCESS_VM_OPERATION,
                         FALSE, pid);
  if (!process_) return false;
  if (!ListItemLayoutOf(process_, &layout_)) {
    close();
    return false;
  }
  remote_item_ = VirtualAllocEx(process_, nullptr, layout_.size, MEM_COMMIT, PAGE_READWRITE);
  remote_text_ = VirtualAllocEx(process_, nullptr, kCellCap, MEM_COMMIT, PAGE_READWRITE);
  if (!remote_item_ || !remote_text_) {
    close();
    return false;
  }
  return true;
}

bool RemoteListView::cell(int row, int column, char* out) {
  out[0] = '\0';
  if (!remote_item_ || !remote_text_ || request_pending_ || budget_->spent()) return false;
  unsigned char item[kListItemMaxBytes];
  size_t bytes = lay_text_request(layout_, column, reinterpret_cast<uintptr_t>(remote_text_),
                                  static_cast<int32_t>(kCellCap), item);
  SIZE_T n = 0;
  if (bytes == 0 || !WriteProcessMemory(process_, remote_item_, item, bytes, &n) || n != bytes)
    return false;
  if (!budget_->send(list_, LVM_GETITEMTEXTA, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(remote_item_))) {
    request_pending_ = true;
    return false;
  }
  if (!ReadProcessMemory(process_, remote_text_, out, kCellCap, &n) || n != kCellCap) {
    out[0] = '\0';
    return false;
  }
  out[kCellCap - 1] = '\0';  // the list's text may fill the buffer
  return true;
}

void RemoteListView::close() {
  if (process_) {
    if (!request_pending_) {
      if (remote_item_) VirtualFreeEx(process_, remote_item_, 0, MEM_RELEASE);
      if (remote_text_) VirtualFreeEx(process_, remote_text_, 0, MEM_RELEASE);
    }
    CloseHandle(process_);
  }
  process_ = nullptr;
  remote_item_ = remote_text_ = nullptr;
  layout_ = ListItemLayout{};
  request_pending_ = false;
  list_ = nullptr;
  budget_ = nullptr;
  rows_ = 0;
}

bool SendClick(HWND target, WindowBudget& budget) {
  HWND front = GetForegroundWindow();
  // The button-up is sent only if the button-down was answered; the foreground is given back in
  // either case.
  bool answered = budget.send(target, WM_LBUTTONDOWN, 0, 0) && budget.send(target, WM_LBUTTONUP, 0, 0);
  SetForegroundWindow(front);
  return answered;
}

bool WriteCodeField(HWND field, const char* text, WindowBudget& budget) {
  // Checked before the foreground moves, so a spent budget causes no visible switch of windows.
  if (budget.spent()) return false;
  // A field of another thread of this process reads the text where it lies,
  // maybe after a request that timed out and after the caller's text is
  // gone: it gets a copy of its own, left to it in that case.
  std::unique_ptr<std::string> copy(new std::string(text));
  HWND front = GetForegroundWindow();
  SetForegroundWindow(field);
  bool answered = budget.send(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(copy->c_str()));
  SetForegroundWindow(front);
  if (!answered) (void)copy.release();
  return answered;
}

}  // namespace vx
