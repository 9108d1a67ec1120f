// vxhost dump: the libraries' files shown.
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/console.h"
#include "cli/dump.h"
#include "cli/host_side.h"
#include "cli/messages.h"
#include "cli/options.h"
#include "host/csv_text.h"

namespace cli {

// vxhost dump FILE [--kind KIND] [--csv] [--code CODE]
int run_dump(const std::vector<std::string>& args) {
  std::string path, kind_name;
  DumpOptions o;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if ((a == "--kind" || a == "--code") && i + 1 < args.size()) {
      (a == "--kind" ? kind_name : o.code) = args[++i];
    } else if (a == "--csv") {
      o.csv = true;
    } else if (a == "-h" || a == "--help") {
      out(usage());
      return 0;
    } else if (!a.empty() && a[0] == '-') {
      return refuse("dump", th::say(msg::kUnknownOption, a.c_str()) + th::text(msg::kSeeHelp));
    } else if (path.empty()) {
      path = a;
    } else {
      return refuse("dump", th::text(msg::kDumpOneFile));
    }
  }
  if (path.empty()) return refuse("dump", th::text(msg::kDumpNoFile));
  DumpKind kind = guess_dump_kind(path);
  if (!kind_name.empty() && !parse_dump_kind(kind_name, path, &kind))
    return refuse("dump", th::say(msg::kDumpUnknownKind, kind_name.c_str(), dump_kind_names()));
  if (kind == DumpKind::kUnknown)
    return refuse("dump", th::say(msg::kDumpCannotTell, path.c_str(), dump_kind_names()));
  std::string bytes, error;
  if (!th::read_text_file(full_path(path), &bytes, &error))
    return refuse("dump", th::say(msg::kDumpCannotRead, path.c_str()));
  DumpResult r = dump_bytes(bytes, kind, o);
  out(r.text);
  if (r.damaged_at >= 0) {
    std::string line = th::say(msg::kDumpDamaged, static_cast<int>(r.damaged_at), r.reason.c_str());
    if (o.csv)
      err(line);
    else
      out(line);
    return 3;
  }
  return 0;
}

}  // namespace cli
