#include "cli/host_side.h"

#include <windows.h>

#include "cli/messages.h"
#include "host/host_layout.h"
#include "host/plugin.h"

namespace cli {
namespace {

constexpr char kPluginDirVariable[] = "VXHOST_PLUGIN_DIR";

std::string with_backslash(std::string dir) {
  // An empty string stays empty, because a lone backslash would name the root of the current
  // drive.
  if (!dir.empty() && dir.back() != '\\' && dir.back() != '/') dir += '\\';
  return dir;
}

bool is_folder(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// One word of a command line, quoted so the C runtime reads it back as it is.
std::string quoted(const std::string& a) {
  if (!a.empty() && a.find_first_of(" \t\"") == std::string::npos) return a;
  std::string out = "\"";
  size_t slashes = 0;
  for (char c : a) {
    if (c == '\\') {
      ++slashes;
      continue;
    }
    out.append(c == '"' ? slashes * 2 + 1 : slashes, '\\');
    slashes = 0;
    out += c;
  }
  out.append(slashes * 2, '\\');
  return out + "\"";
}

HANDLE inheritable(DWORD which) {
  HANDLE h = GetStdHandle(which);
  // CreateProcessA passes on only handles marked inheritable, even when told to inherit.
  if (h && h != INVALID_HANDLE_VALUE) SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  return h;
}

}  // namespace

std::string plugin_folder() {
  char buf[MAX_PATH];
  DWORD n = GetEnvironmentVariableA(kPluginDirVariable, buf, sizeof buf);
  // 0 means the variable is unset or empty. If the buffer is too small, n is the size needed and
  // the buffer is not usable.
  if (n > 0 && n < sizeof buf) return with_backslash(buf);
  return th::exe_folder();
}

std::string full_path(const std::string& path) {
  char buf[MAX_PATH];
  DWORD n = GetFullPathNameA(path.c_str(), sizeof buf, buf, nullptr);
  return n > 0 && n < sizeof buf ? std::string(buf, n) : path;
}

bool parent_folder_exists(const std::string& file_path) {
  std::string full = full_path(file_path);
  size_t cut = full.find_last_of("\\/");
  return cut != std::string::npos && is_folder(full.substr(0, cut + 1));
}

bool enter_host_folder(std::string* error) {
  std::string dir = th::exe_folder();
  if (!th::lay_out_host_folder(dir)) {
    *error = th::say(msg::kCannotLayOut, dir.c_str());
    return false;
  }
  if (!SetCurrentDirectoryA(dir.c_str())) {
    *error = th::say(msg::kCannotEnter, dir.c_str());
    return false;
  }
  return true;
}

int run_from_host_dir(const std::string& dir, const std::vector<std::string>& args, std::string* error) {
  const std::string full = full_path(dir);
  std::string folder = with_backslash(full);
  if (!is_folder(folder)) {
    bool is_file = GetFileAttributesA(full.c_str()) != INVALID_FILE_ATTRIBUTES;
    *error = th::say(is_file ? msg::kHostDirIsFile : msg::kHostDirMissing, dir.c_str());
    return 2;
  }
  if (lstrcmpiA(folder.c_str(), th::exe_folder().c_str()) == 0) return -1;
  char self[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
  if (n == 0 || n >= sizeof self) {
    *error = th::text(msg::kNoSelf);
    return 2;
  }
  std::string copy = folder + "vxhost-" + std::to_string(GetCurrentProcessId()) + ".exe";
  if (!CopyFileA(self, copy.c_str(), FALSE)) {
    *error = th::say(msg::kCannotCopySelf, folder.c_str());
    return 2;
  }
  SetEnvironmentVariableA(kPluginDirVariable, plugin_folder().c_str());
  std::string line = quoted(copy);
  for (const std::string& a : args) line += " " + quoted(a);
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = inheritable(STD_INPUT_HANDLE);
  si.hStdOutput = inheritable(STD_OUTPUT_HANDLE);
  si.hStdError = inheritable(STD_ERROR_HANDLE);
  PROCESS_INFORMATION pi{};
  int rc = 2;
  if (CreateProcessA(copy.c_str(), &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 2;
    GetExitCodeProcess(pi.hProcess, &code);
    rc = static_cast<int>(code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  } else {
    *error = th::say(msg::kCannotStart, copy.c_str());
  }
  // The image may stay mapped for a moment after the process ends.
  for (int i = 0; i < 50 && !DeleteFileA(copy.c_str()); ++i) Sleep(20);
  return rc;
}

}  // namespace cli
