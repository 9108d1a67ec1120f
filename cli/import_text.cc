/*
 * Loads a user's file, tells its kind from its bytes and passes text on as GBK, with UTF-16 going
 * through UTF-8 first.
 */
#include "cli/import_text.h"

#include "cli/console.h"
#include "cli/host_side.h"
#include "host/csv_text.h"
#include "host/messages.h"

namespace cli {

// *gbk is assigned only on success, *error only on failure.
bool read_user_text(const std::string& path, std::string* gbk, std::string* error) {
  std::string bytes, ignored;
  if (!th::read_text_file(full_path(path), &bytes, &ignored)) {
    *error = th::say(th::msg::kCannotOpen, path.c_str());  // as the user wrote it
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
