#include "cli/import_file.h"

#include "frame/file.h"

namespace cli {

UpdateStatus update_file(const char* path,
                         const std::function<void(bool existed, const std::string& old, std::string* updated)>& change) {
  vx::FileStatus st = vx::update_file(path, [&](const vx::FileView& view) {
    std::string old, updated;
    if (view.exists() && !view.read_all(&old)) return vx::FileEdit::unreadable();
    change(view.exists(), old, &updated);
    return vx::FileEdit::replace(std::move(updated));
  });
  switch (st) {
    case vx::FileStatus::kDone: return UpdateStatus::kWritten;
    case vx::FileStatus::kBusy: return UpdateStatus::kBusy;
    case vx::FileStatus::kOpenFailed: return UpdateStatus::kReadFailed;
    case vx::FileStatus::kWriteFailed: break;
  }
  return UpdateStatus::kWriteFailed;
}

std::string update_problem(UpdateStatus status, const std::string& path) {
  switch (status) {
    case UpdateStatus::kBusy: return "another program kept " + path + " locked; nothing written";
    case UpdateStatus::kReadFailed: return "cannot read " + path + "; nothing written";
    case UpdateStatus::kWriteFailed: return "cannot write " + path + " (left as it was)";
    case UpdateStatus::kWritten: break;
  }
  return "";
}

}  // namespace cli
