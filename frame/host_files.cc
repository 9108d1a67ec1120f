/*
 * Asks the Env for the running executable's path, cuts it to its folder and joins names to that.
 * The folder is looked up afresh on each call, unless the caller passes one in.
 */
#include "frame/host_files.h"

#include "frame/env.h"
#include "frame/host_folder.h"
#include "frame/text.h"

namespace vx {

bool host_folder(char* buf) {
  char exe[kPathCap];
  buf[0] = '\0';
  if (!Env::Default()->ExecutablePath(exe, sizeof exe)) return false;
  return host_folder_of(exe, buf);
}

bool host_file_path(char* buf, const char* name) {
  char folder[kPathCap];
  if (!host_folder(folder)) {
    buf[0] = '\0';
    return false;
  }
  return host_file_path(buf, folder, name);
}

bool host_file_path(char* buf, const char* folder, const char* name) {
  return TextBuf(buf, kPathCap).add(folder).add(name).ok();
}

bool alert_file_path(char* buf) { return host_file_path(buf, "userdata\\self\\ALERT.DAT"); }

bool stock_info_path(char* buf, const char* exchange, const char* file_name) {
  char folder[kPathCap];
  // host_folder clears only the local folder, so buf is emptied here for the failure return.
  buf[0] = '\0';
  if (!host_folder(folder)) return false;
  return TextBuf(buf, kPathCap).add(folder).add("data\\").add(exchange).add("\\").add(file_name).ok();
}

}  // namespace vx
