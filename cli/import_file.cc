#include "cli/import_file.h"

#include "host/messages.h"

namespace cli {

std::string update_problem(vx::FileStatus status, const std::string& path) {
  switch (status) {
    case vx::FileStatus::kBusy: return th::say(th::msg::kFileLocked, path.c_str());
    case vx::FileStatus::kOpenFailed: return th::say(th::msg::kFileUnreadable, path.c_str());
    case vx::FileStatus::kWriteFailed: return th::say(th::msg::kFileNotWritten, path.c_str());
    case vx::FileStatus::kReadOnly: return th::say(th::msg::kFileReadOnly, path.c_str());
    case vx::FileStatus::kDone: break;
  }
  return "";
}

}  // namespace cli
