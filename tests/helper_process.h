// Starting a helper program of the whole-DLL tests, one the build puts in
// the test's own folder (the host folder the helpers share with the test).
#pragma once

#include <windows.h>

#include <string>

#include "host/testing/test_folder.h"

namespace helper {

// Starts exe (a file name in the test's folder) with args; the process's
// handle, which the caller closes, or null when it cannot be started.
inline HANDLE start(const std::string& exe, const std::string& args) {
  std::string cmd = "\"" + th::exe_folder() + exe + "\" " + args;
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return nullptr;
  CloseHandle(pi.hThread);
  return pi.hProcess;
}

}  // namespace helper
