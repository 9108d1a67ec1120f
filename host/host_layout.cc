#include "host/host_layout.h"

#include <windows.h>

#include "frame/text.h"

namespace th {

namespace {

bool is_folder(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

bool make_folders(const std::string& path) {
  for (size_t i = 0; i < path.size(); ++i) {
    if (vx::is_gbk_lead(static_cast<unsigned char>(path[i]))) {
      ++i;  // the second byte of a Chinese character
      continue;
    }
    // Each prefix that ends before a separator (drive roots and the
    // folders already there are skipped).
    if (path[i] == '\\' && i > 0 && path[i - 1] != ':') {
      std::string prefix = path.substr(0, i);
      if (!is_folder(prefix)) CreateDirectoryA(prefix.c_str(), nullptr);
    }
  }
  if (!is_folder(path)) CreateDirectoryA(path.c_str(), nullptr);
  return is_folder(path);
}

bool lay_out_host_folder(const std::string& folder) {
  bool ok = true;
  for (const char* rel : {"userdata\\SelfData", "userdata\\block"}) ok = make_folders(folder + rel) && ok;
  return ok;
}

}  // namespace th
