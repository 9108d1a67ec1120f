// The host folder as a host installation lays it out: the folders every
// installation has, which the libraries write into without creating them
// (the custom data root and the block folder).
#pragma once

#include <string>

namespace th {

// Creates the folder and every missing parent (a GBK path with
// backslashes; a trail byte 0x5C of a Chinese character is not taken for
// one). True when the folder exists afterwards.
bool make_folders(const std::string& path);

// Creates userdata\SelfData\ and userdata\block\ below folder (which ends
// with a backslash) when they are missing. True when both exist afterwards.
bool lay_out_host_folder(const std::string& folder);

}  // namespace th
