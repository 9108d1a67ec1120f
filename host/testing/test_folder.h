// The host folder of a test: the folder of the test executable, which is
// also the current folder (VORNEX.log lands there). Paths given to these
// helpers are relative to it, with backslashes, in GBK.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace th {

// Removes everything in the host folder but the executables, DLLs and .def
// files (the export lists some tests read).
void reset_host_dir();

std::string host_path(const std::string& rel);
// Creates the folder and its parents.
void make_dirs(const std::string& rel);
// Writes bytes, creating parent folders.
void write_file(const std::string& rel, const std::string& bytes);
std::optional<std::string> read_file(const std::string& rel);
bool exists(const std::string& rel);
void remove_path(const std::string& rel);

// Writes VORNEX.ini (text given in the source's UTF-8 literals becomes GBK
// through the compiler's execution character set).
void write_ini(const std::string& text);

// The entries of VORNEX.log in the current folder, without their time
// stamps: each is the text after " -> " (or after " ->" for time entries).
std::vector<std::string> log_entries();
std::string log_raw();
void clear_log();

// A little-endian byte string of a plain value.
template <class T>
std::string bytes_of(const T& v) {
  return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}

// Base fixture: every test starts in an empty host folder with an empty log.
class HostTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_host_dir(); }
};

}  // namespace th
