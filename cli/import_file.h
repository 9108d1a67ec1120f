// How the imports change a file: the whole content read, the new content
// made from it, then written beside the file and renamed into place, so a
// failure at any point leaves the file as it was.
#pragma once

#include <functional>
#include <string>

namespace cli {

enum class UpdateStatus {
  kWritten,
  kReadFailed,   // the file exists but cannot be read
  kWriteFailed,  // the new content could not be put in place
};

// Makes the new content of the file at path with change(existed, old,
// &updated) (old is empty when the file does not exist) and puts it in
// place.
UpdateStatus update_file(const char* path,
                         const std::function<void(bool existed, const std::string& old, std::string* updated)>& change);

}  // namespace cli
