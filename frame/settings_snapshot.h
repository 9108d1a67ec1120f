// An immutable copy of everything the system's profile-string reader gives
// of one settings file, taken in one go, with what is needed to tell
// whether the file may have changed since.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>

#include "frame/env.h"
#include "frame/snapshot.h"

namespace vx {

class SettingsSnapshot {
 public:
  // Reads the file at path through the current Env: its attributes, its
  // first bytes (up to kHeadCap), then every section name, every key name
  // of each section and every value through the profile-string reader, then
  // the attributes and first bytes again; when those changed meanwhile the
  // whole load is repeated, `attempts` times at most (steady() tells whether
  // one held still). A missing file (or a folder of that name) gives a
  // snapshot without keys. When the reader cannot list the names, the
  // snapshot passes every read on to the reader.
  static std::shared_ptr<const SettingsSnapshot> Load(const std::string& path, int attempts);

  // The largest file that is kept byte for byte, so that an unchanged
  // content can be confirmed without another load.
  static constexpr size_t kHeadCap = 64 * 1024;

  // What the reader would give for [section] key with default def in a
  // buffer of cap bytes, looked up as the reader looks: section and key
  // without the blanks around them, ASCII letters in either case, the
  // first of duplicates; a key without a value takes the default, and so
  // does a missing one (the default without its trailing blanks). False,
  // with out empty, when the text is cap - 1 bytes or longer: the reader
  // cannot tell such a value from one it had to cut. (Values of more than
  // 128 KiB are not held and are refused at any size.)
  bool read(const char* section, const char* key, const char* def, char* out, size_t cap) const;

  // True while this snapshot may stand for the file: the same environment
  // and path, the same attributes now, and either the file was last written
  // 2 s or more before the snapshot was taken (a later write shows in the
  // attributes even where file times are coarse), or its bytes read again
  // now are the bytes the snapshot was taken from. A confirmation made 2 s
  // or more after the last write makes the snapshot trusted from then on.
  bool still_holds(const std::string& path, const Env::FileInfo& now) const;

  // The file held still while it was loaded: the snapshot is one version.
  bool steady() const { return steady_; }

  // The snapshot was taken from the file at path through the current Env.
  bool is_for(const std::string& path) const;

  // The file's first bytes showed it was saved as UTF-8, not GBK.
  bool looks_utf8() const { return looks_utf8_; }

 private:
  struct Value {
    std::string text;
    bool has_value = true;  // false: a key without a value takes the default
    bool whole = true;      // false: too long to hold; refused at any size
  };
  using Keys = std::map<std::string, Value>;  // by lookup form of the name

  void fill(Env* env);
  const Value* find(const char* section, const char* key) const;

  Env* env_ = nullptr;
  std::string path_;
  std::unique_ptr<SnapshotStamp> stamp_;
  std::string head_;
  bool head_whole_ = false;  // head_ is the whole file
  bool steady_ = true;
  bool looks_utf8_ = false;
  bool direct_ = false;  // the reader could not list the names
  std::map<std::string, Keys> sections_;
};

}  // namespace vx
