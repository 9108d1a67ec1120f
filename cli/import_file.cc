#include "cli/import_file.h"

#include "frame/env.h"
#include "frame/file.h"

namespace cli {
namespace {

bool read_whole(const char* path, std::string* bytes) {
  vx::File f;
  if (!f.open(path, "rb")) return false;
  char buf[65536];
  size_t n;
  while ((n = f.read(buf, sizeof buf)) > 0) bytes->append(buf, n);
  f.close();
  return true;
}

}  // namespace

UpdateStatus update_file(const char* path,
                         const std::function<void(bool existed, const std::string& old, std::string* updated)>& change) {
  std::string old, updated;
  bool existed = vx::Env::Default()->PathExists(path);
  if (existed && !read_whole(path, &old)) return UpdateStatus::kReadFailed;
  change(existed, old, &updated);
  if (!vx::replace_file(path, updated.data(), updated.size())) return UpdateStatus::kWriteFailed;
  return UpdateStatus::kWritten;
}

}  // namespace cli
