// How the imports change a file: through the update the libraries' own
// writers use (frame/file.h), under the file's lock, so an export writing
// the same file at the same time, in the host or in another vxhost, never
// mixes its change with the import's. The whole content is read, the new
// content made from it and written beside the file and renamed into place,
// so a failure at any point leaves the file as it was.
#pragma once

#include <functional>
#include <string>

namespace cli {

enum class UpdateStatus {
  kWritten,
  kBusy,         // another writer held the file's lock too long
  kReadFailed,   // the file exists but cannot be read
  kWriteFailed,  // the new content could not be put in place
};

// Makes the new content of the file at path with change(existed, old,
// &updated) (old is empty when the file does not exist) and puts it in
// place.
UpdateStatus update_file(const char* path,
                         const std::function<void(bool existed, const std::string& old, std::string* updated)>& change);

// Why nothing was written, for a message: "cannot read PATH", ...
std::string update_problem(UpdateStatus status, const std::string& path);

}  // namespace cli
