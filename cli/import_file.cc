/*
 * Maps each failure status of the file layer to its message naming the path; kDone is no failure
 * and gives an empty string, so callers ask only after a failure.
 */
#include "cli/import_file.h"

#include "cli/messages.h"

namespace cli {

std::string update_problem(vx::FileStatus status, const std::string& path) {
  switch (status) {
    case vx::FileStatus::kBusy: return th::say(msg::kFileLocked, path.c_str());
    case vx::FileStatus::kOpenFailed: return th::say(msg::kFileUnreadable, path.c_str());
    case vx::FileStatus::kWriteFailed: return th::say(msg::kFileNotWritten, path.c_str());
    case vx::FileStatus::kReadOnly: return th::say(msg::kFileReadOnly, path.c_str());
    case vx::FileStatus::kDone: break;
  }
  return "";
}

}  // namespace cli
