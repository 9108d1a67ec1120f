// Real files in tests: a folder of its own per test, whole contents in and
// out, and the log.
#pragma once

#include <optional>
#include <string>

namespace vx::testing {

// The whole content of the file, or nothing when it cannot be opened.
std::optional<std::string> read_bytes(const std::string& path);

// Writes bytes as the whole content of the file; false when it cannot be
// created or not all of it was written.
bool write_bytes(const std::string& path, const std::string& bytes);

// A fresh, empty folder of the given name (a test's own) under the system's
// temporary folder, holding an empty subfolder sub when sub is not empty;
// whatever an earlier run left there is removed first. Returns its path.
std::string fresh_test_folder(const std::string& name, const std::string& sub = "");

// Names of the temporary files a writer leaves beside its target when it
// fails to clean up ("~vx*.tmp") in the folder, "" when there is none.
std::string temp_files_in(const std::string& folder);

// The text of VORNEX.log in the current folder, "" when there is none.
std::string log_file_text();

}  // namespace vx::testing
