/*
 * Cuts a full path after its last backslash, leaving the folder.
 */
#include "frame/host_folder.h"

#include <cstring>

#include "frame/text.h"

namespace vx {

bool host_folder_of(const char* exe_path, char* buf) {
  buf[0] = '\0';
  // With at most kPathCap - 1 bytes, the copy and its zero fit buf.
  if (strnlen(exe_path, kPathCap) >= kPathCap) return false;
  long cut = last_char_index(exe_path, '\\');
  if (cut < 0) return false;  // no folder in the path
  std::memcpy(buf, exe_path, static_cast<size_t>(cut) + 1);
  buf[cut + 1] = '\0';
  return true;
}

}  // namespace vx
