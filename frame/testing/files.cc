/*
 * Reads and writes whole files through C stdio in binary mode, past any installed Env, so a fake's
 * ordered failures do not touch these helpers.
 */
#include "frame/testing/files.h"

#include <cstdio>
#include <filesystem>

namespace vx::testing {

std::optional<std::string> read_bytes(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return std::nullopt;
  std::string s;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  std::fclose(f);
  return s;
}

bool write_bytes(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first so that it runs even after a short write; it can itself fail while writing
  // out buffered bytes.
  return std::fclose(f) == 0 && ok;
}

std::string fresh_test_folder(const std::string& name, const std::string& sub) {
  namespace fs = std::filesystem;
  const std::string root = (fs::temp_directory_path() / name).string();
  fs::remove_all(root);
  fs::create_directories(sub.empty() ? root : root + "/" + sub);
  return root;
}

std::string temp_files_in(const std::string& folder) {
  std::string found;
  std::error_code ec;
  // With ec given, a folder that cannot be opened yields an empty result instead of an exception.
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
    std::string name = e.path().filename().string();
    // Seven is the length of "~vx" plus ".tmp", so the two parts cannot overlap.
    if (name.size() >= 7 && name.compare(0, 3, "~vx") == 0 && name.compare(name.size() - 4, 4, ".tmp") == 0)
      found += (found.empty() ? "" : " ") + name;
  }
  return found;
}

std::string log_file_text() { return read_bytes("VORNEX.log").value_or(""); }

}  // namespace vx::testing
