// Files opened, used and closed within one call, through Env.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "frame/env.h"

namespace vx {

// An open file, closed when it goes out of scope.
class File {
 public:
  File() = default;
  File(const char* path, const char* mode) { open(path, mode); }
  ~File() { close(); }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool open(const char* path, const char* mode);
  bool is_open() const { return f_ != nullptr; }
  FILE* get() const { return f_; }

  // Reads up to n bytes; returns how many were read.
  size_t read(void* data, size_t n);
  // Writes all n bytes; false on a short write.
  bool write(const void* data, size_t n);
  bool seek(long offset, int whence);
  long tell();
  // File size from the current position's file; -1 when unknown. Leaves the
  // position where it was.
  long size();
  // Turns off the stream's buffer (call right after open): every read and
  // write then goes straight to the file, so nothing is left over in a buffer
  // after a failed write.
  bool unbuffered();
  // Pushes buffered writes to the file; false when they did not all go.
  bool flush();
  // Cuts the file to size bytes (after flushing), so a write that failed
  // part-way leaves no bytes behind. False when it could not be done.
  bool truncate(long size);
  // Closes; false when the file was not open or what was written did not
  // all reach it.
  bool close();

 private:
  FILE* f_ = nullptr;
};

// Makes data the whole new content of path: the content is written beside
// the file (path + ".vxtmp") and then put in its place in one step, so a
// failure at any point leaves the previous file exactly as it was. False on
// any failure.
bool replace_file(const char* path, const void* data, size_t n);

// Reads at most max_bytes of the file at path, opened with mode (the Parts
// say which: "rb", "r+b"). False when it cannot be opened.
bool read_file(const char* path, const char* mode, size_t max_bytes, std::string* out);

}  // namespace vx
