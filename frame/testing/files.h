// Real files in tests: whole contents in and out, and the log.
#pragma once

#include <optional>
#include <string>

namespace vx::testing {

// The whole content of the file, or nothing when it cannot be opened.
std::optional<std::string> read_bytes(const std::string& path);

// Writes bytes as the whole content of the file; false when it cannot be
// created or not all of it was written.
bool write_bytes(const std::string& path, const std::string& bytes);

// Names of the temporary files a writer leaves beside its target when it
// fails to clean up ("~vx*.tmp") in the folder, "" when there is none.
std::string temp_files_in(const std::string& folder);

// The text of VORNEX.log in the current folder, "" when there is none.
std::string log_file_text();

}  // namespace vx::testing
