/*
 * Keeps a DLL loaded for as long as its Plugin object lives, looks up and calls its exports, and
 * builds the paths of files in the host folder. A failed load is not reported at once: the module
 * stays null, lookups then give null, and only call() stops the program over it.
 */
#include "host/plugin.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "frame/host_files.h"
#include "frame/text.h"

namespace th {

Plugin::Plugin(const std::string& dll_path) {
  module_ = reinterpret_cast<void*>(LoadLibraryA(dll_path.c_str()));
}

Plugin::~Plugin() {
  if (module_) FreeLibrary(reinterpret_cast<HMODULE>(module_));
}

void* Plugin::symbol(const char* decorated) const {
  if (!module_) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(module_), decorated));
}

ExportFn Plugin::fn(const char* decorated) const {
  return reinterpret_cast<ExportFn>(symbol(decorated));
}

int Plugin::call(const char* decorated, tagCALCINFO* ci) const {
  ExportFn f = fn(decorated);
  if (!f) {
    std::fprintf(stderr, "export %s is missing\n", decorated);
    std::abort();
  }
  return f(ci);
}

// Callers append a file name with no separator, so the folder has to end in one. On failure it is
// empty and the bare file name is left.
std::string exe_folder() {
  char folder[vx::kPathCap];
  return vx::host_folder(folder) ? folder : std::string();
}

std::set<std::string> built_vornex_exports() {
  std::set<std::string> out;
  std::ifstream in(exe_folder() + "VORNEX.def");
  std::string line;
  while (std::getline(in, line)) {
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string name = line.substr(0, eq);
    name.erase(0, name.find_first_not_of(" \t"));
    // For a name already emptied, npos + 1 wraps to 0 and the erase does nothing.
    name.erase(name.find_last_not_of(" \t") + 1);
    out.insert(name);
  }
  return out;
}

std::string vornex_path() { return exe_folder() + "VORNEX.dll"; }
std::string qumat_path() { return exe_folder() + "QUMAT.dll"; }

}  // namespace th
