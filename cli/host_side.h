// The Windows side of vxhost: the folders it works in, paths the user
// gives, and running itself again from another host folder.
#pragma once

#include <string>
#include <vector>

namespace cli {

// The folder vxhost loads VORNEX.dll and QUMAT.dll from: its own folder,
// or, when it runs from another host folder (--host-dir), the folder of the
// vxhost that started it.
std::string plugin_folder();

// A path the user gave, made absolute against the current folder (so it
// keeps its meaning after enter_host_folder).
std::string full_path(const std::string& path);

// True when the folder a file would be written in exists.
bool parent_folder_exists(const std::string& file_path);

// Lays the host folder (the folder of the running vxhost.exe, as the
// libraries see it: th::exe_folder) out like a host installation
// (userdata\SelfData, userdata\block) and makes it the current folder,
// where VORNEX.log goes, as it is for the libraries inside the host.
// False, with a message, when that cannot be done.
bool enter_host_folder(std::string* error);

// Runs this vxhost from the folder dir, so the libraries see dir as the
// host folder: a copy of vxhost.exe is placed in dir for the run and
// removed afterwards; it loads the libraries beside this one, and gets the
// same standard handles. Returns its exit code; 2, with a message, when the
// folder does not exist (or is a file) or the copy cannot be placed or
// started; -1 when
// dir is this vxhost's own folder (nothing to do).
int run_from_host_dir(const std::string& dir, const std::vector<std::string>& args, std::string* error);

}  // namespace cli
