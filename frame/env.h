// Every call the libraries make to the operating system goes through Env, so
// that the plain code builds natively and tests can inject failures. The
// Windows implementation is env_windows.cc; env_posix.cc serves native builds
// of the plain code and its tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

namespace vx {

class Env {
 public:
  virtual ~Env() = default;

  // The environment in use; never null.
  static Env* Default();
  // Puts env in place of the current one (tests, fault injection) and
  // returns the previous one. Passing null restores the built-in one.
  static Env* Install(Env* env);

  // Full path of the running process's executable. False when it cannot be
  // had or does not fit in cap bytes with its terminator.
  virtual bool ExecutablePath(char* buf, size_t cap) = 0;

  // The system's profile-string reader: the value of key in [section] of
  // file, or def when the file or key is missing. Writes a terminated text
  // of at most cap-1 bytes and returns its length; *fits is false when the
  // value was longer than that (it is then cut).
  virtual size_t ProfileString(const char* file, const char* section, const char* key,
                               const char* def, char* out, size_t cap, bool* fits) = 0;

  enum class DirResult { kCreated, kExists, kMissingParent, kFailed };
  // Creates one folder level; its parent must exist.
  virtual DirResult CreateDir(const char* path) = 0;

  // True when a file or folder of that name exists.
  virtual bool PathExists(const char* path) = 0;

  // Buffered standard I/O. Open takes fopen's modes; Write is fwrite and the
  // point where tests inject write failures; Close is fclose and returns 0
  // when everything written reached the file.
  virtual FILE* Open(const char* path, const char* mode) = 0;
  virtual size_t Write(const void* data, size_t size, FILE* f) = 0;
  virtual int Close(FILE* f) = 0;

  // Appends text to the file at path (created when missing), as a stream
  // opened in append text mode ("a+t") writes it: on Windows each line feed
  // becomes CR LF. False when the file cannot be opened or not all of it was
  // written. The base version goes through Open, Write and Close.
  virtual bool AppendText(const char* path, const char* text, size_t n);

  // Replaces `to` with `from` in one step (the target is never seen
  // half-written). False leaves both as they were.
  virtual bool Rename(const char* from, const char* to) = 0;
  virtual bool Remove(const char* path) = 0;

  // Seconds since 1970, and their local calendar form (false when t cannot
  // be broken down).
  virtual int64_t Now() = 0;
  virtual bool LocalTime(int64_t t, struct tm* out) = 0;
  // mktime: local calendar fields to seconds; out-of-range fields carry.
  virtual int64_t MakeLocalTime(struct tm* fields) = 0;

  // ---- Settings snapshot support (VORNEX.ini is kept in memory while it
  // is unchanged; these two let the snapshot see changes cheaply and list
  // what the profile-string reader holds). ----

  // What one query of a path's attributes tells, without opening it.
  struct FileInfo {
    bool exists = false;  // a file or folder of that name
    bool is_dir = false;
    uint64_t size = 0;
    int64_t write_time = 0;  // last write, in 100 ns steps since 1970

    bool operator==(const FileInfo& o) const {
      return exists == o.exists && is_dir == o.is_dir && size == o.size &&
             write_time == o.write_time;
    }
    bool operator!=(const FileInfo& o) const { return !(*this == o); }
  };
  // The base version only knows whether the path exists and gives the
  // current time as its last write, so nothing judged by it is trusted to
  // stay unchanged.
  virtual FileInfo Attributes(const char* path);

  // The names the profile-string reader lists in file: the section names
  // when section is null, else the key names of [section]; in file order,
  // duplicates included, each followed by a zero byte. False when the list
  // cannot be had whole (the base version always says false).
  virtual bool ProfileNames(const char* file, const char* section, std::string* out);

  // ---- End of settings snapshot support. ----
};

}  // namespace vx
