// The host folder of this process and the paths of the files that lie at
// fixed places under it: the bottom of the frame's path layer. The settings
// (settings.h) find their file here, and the path builders (paths.h) build
// on both.
//
// Every function writes a zero-terminated path into a caller's buffer of
// kPathCap bytes and returns false, with the buffer empty, when the host
// folder cannot be had or the path would pass 259 characters. Each finds
// the host folder once.
#pragma once

#include "frame/text.h"  // kPathCap

namespace vx {

// The folder of the running process's executable (not of the library),
// with its trailing backslash: D:\host\ . The executable's path comes from
// the Env, so tests can give any.
bool host_folder(char* buf);

// Host folder + name, where name is a file beside the host program (the
// settings file, the marker files "主程序.txt" and "港股通.txt") or a path
// under the host folder.
bool host_file_path(char* buf, const char* name);

// The same under a host folder already found (with its backslash), for a
// caller that needs the folder itself too.
bool host_file_path(char* buf, const char* folder, const char* name);

// Host folder + "userdata\self\ALERT.DAT", the host's alert file.
bool alert_file_path(char* buf);

// Host folder + "data\" + exchange prefix + "\" + file name: the host's
// stock information files (STKINFO70.DAT, STKINFO60.DAT) of an exchange.
bool stock_info_path(char* buf, const char* exchange, const char* file_name);

}  // namespace vx
