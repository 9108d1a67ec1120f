/*
 * Reads a user's file and brings its bytes to GBK in steps: UTF-16 becomes UTF-8 first, then
 * as_gbk converts the result, and other non-text kinds are refused with advice. *gbk is written
 * only on success.
 */
#include "cli/import_text.h"

#include <windows.h>

#include "cli/console.h"
#include "cli/host_side.h"
#include "host/csv_text.h"
#include "host/messages.h"

namespace cli {
namespace {

// Used only after a failed read, to tell a missing file from an unreadable one.
bool has_file(const std::string& path) {
  return GetFileAttributesA(full_path(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

bool read_user_text(const std::string& path, std::string* gbk, std::string* error) {
  std::string bytes, why;
  if (!th::read_text_file(full_path(path), &bytes, &why)) {
    // The path as the user wrote it.
    *error = th::say(has_file(path) ? th::msg::kCannotOpen : th::msg::kFileMissing, path.c_str());
    return false;
  }
  th::TextKind kind = th::text_kind(bytes);
  if (kind == th::TextKind::kUtf16) {
    bytes = th::utf16_to_utf8(bytes);
  } else if (kind != th::TextKind::kText) {
    *error = th::not_text_advice(kind, path);
    return false;
  }
  *gbk = as_gbk(bytes);
  return true;
}

}  // namespace cli
