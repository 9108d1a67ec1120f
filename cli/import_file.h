// What the imports say when the file layer (frame/file.h) could not change
// a file: the imports change files through the update the libraries' own
// writers use, under the file's lock, so a failure leaves the file as it
// was.
#pragma once

#include <string>

#include "frame/file.h"

namespace cli {

// Why nothing was written, for a message: "another program kept PATH
// locked; nothing written", ... (in the current language).
std::string update_problem(vx::FileStatus status, const std::string& path);

}  // namespace cli
