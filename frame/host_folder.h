// The host folder: the folder of the host program's executable, the one
// root every file of both libraries is found from.
//
// Plain code that needs nothing else of the frame but its GBK text rules:
// VORNEX.dll, QUMAT.dll and vxhost.exe all take their host folder from
// here (VORNEX and vxhost through host_files.h, which asks the Env for the
// executable's path; QUMAT, which has no Env, asks the system itself).
#pragma once

namespace vx {

// The host folder of the executable whose full path is exe_path: the path
// up to and including its last backslash (D:\host\dzh.exe gives D:\host\),
// written into buf (kPathCap bytes). A 0x5C trail byte of a GBK character
// is no backslash. False, with buf empty, when the path holds no backslash
// (no folder) or is kPathCap bytes or longer.
bool host_folder_of(const char* exe_path, char* buf);

}  // namespace vx
