// Loads a plug-in DLL by path and resolves its exports by their decorated
// names, the way the DZH host does.
#pragma once

#include <set>
#include <string>

#include "frame/callinfo.h"
#include "host/export_table.h"

namespace th {

using ExportFn = int(__stdcall*)(tagCALCINFO*);

class Plugin {
 public:
  explicit Plugin(const std::string& dll_path);
  ~Plugin();
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;

  bool loaded() const { return module_ != nullptr; }
  // The address of an export by its exact decorated name, or null.
  void* symbol(const char* decorated) const;
  // A formula export by its decorated name, or null.
  ExportFn fn(const char* decorated) const;
  // Calls the export of that decorated name; aborts the test program when
  // the export is missing.
  int call(const char* decorated, tagCALCINFO* ci) const;

 private:
  void* module_ = nullptr;
};

// The folder of the running executable, with a trailing backslash: the host
// folder the plug-ins see, found as VORNEX finds it (vx::host_folder).
std::string exe_folder();

// The exported names VORNEX.def (beside the test executable) lists: the
// exports this build of VORNEX.dll carries.
std::set<std::string> built_vornex_exports();

// Path of VORNEX.dll / QUMAT.dll beside the test executable.
std::string vornex_path();
std::string qumat_path();

}  // namespace th
