// The commands of vxhost, each given the words after "vxhost" (the global
// options --host-dir and --encoding already taken out). Each returns the
// process's exit code and writes through cli/console.h.
#pragma once

#include <string>
#include <vector>

namespace cli {

// vxhost EXPORT --bars FILE.csv ...: 0 once the export ran and did not
// refuse, 1 when it returned -1 (its log entries, or what it may have
// lacked, on standard error), 2 for a mistake on the command line, in the
// code or in the bar file, or a library or export that cannot be had (the
// export did not run).
int run_call(const std::vector<std::string>& args);

// vxhost list
int run_list();

// vxhost dump FILE ...: 0, 2 (command line, unreadable file, unknown
// kind), 3 (damaged file).
int run_dump(const std::vector<std::string>& args);

// vxhost import data|block ...: 0, 2 (command line, unreadable file), 3 (a
// bad line; nothing written), 4 (the file could not be written; left as it
// was).
int run_import(const std::vector<std::string>& args);

}  // namespace cli
