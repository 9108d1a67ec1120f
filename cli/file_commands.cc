// vxhost dump and vxhost import: the libraries' files shown, and outside
// data brought in as those files.
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/console.h"
#include "cli/dump.h"
#include "cli/host_side.h"
#include "cli/import_block.h"
#include "cli/import_data.h"
#include "cli/options.h"
#include "host/csv_text.h"
#include "host/messages.h"

namespace cli {
namespace {

int refuse(const std::string& command, const std::string& why, int code = 2) {
  err("vxhost " + command + ": " + why + "\n");
  return code;
}

// The file the user named, as GBK text.
bool read_input(const std::string& path, std::string* text) {
  std::string bytes, error;
  if (!th::read_text_file(full_path(path), &bytes, &error)) return false;
  *text = as_gbk(bytes);
  return true;
}

}  // namespace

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
      return refuse("dump", th::say(th::msg::kUnknownOption, a.c_str()) + th::text(th::msg::kSeeHelp));
    } else if (path.empty()) {
      path = a;
    } else {
      return refuse("dump", th::text(th::msg::kDumpOneFile));
    }
  }
  if (path.empty()) return refuse("dump", th::text(th::msg::kDumpNoFile));
  DumpKind kind = guess_dump_kind(path);
  if (!kind_name.empty() && !parse_dump_kind(kind_name, path, &kind))
    return refuse("dump", th::say(th::msg::kDumpUnknownKind, kind_name.c_str(), dump_kind_names()));
  if (kind == DumpKind::kUnknown)
    return refuse("dump", th::say(th::msg::kDumpCannotTell, path.c_str(), dump_kind_names()));
  std::string bytes, error;
  if (!th::read_text_file(full_path(path), &bytes, &error))
    return refuse("dump", th::say(th::msg::kDumpCannotRead, path.c_str()));
  DumpResult r = dump_bytes(bytes, kind, o);
  out(r.text);
  if (r.damaged_at >= 0) {
    std::string line = th::say(th::msg::kDumpDamaged, static_cast<int>(r.damaged_at), r.reason.c_str());
    if (o.csv)
      err(line);
    else
      out(line);
    return 3;
  }
  return 0;
}

namespace {

// vxhost import data SET FILE.csv --code CODE [--index] [--merge]
int import_data_command(const std::vector<std::string>& args) {
  std::vector<std::string> words;
  std::string code_text;
  bool have_code = false;
  DataImport what;
  for (size_t i = 2; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--code") {
      if (i + 1 >= args.size() || args[i + 1].compare(0, 2, "--") == 0)
        return refuse("import data", "--code needs a security code");
      code_text = args[++i];
      have_code = true;
    } else if (a == "--index") {
      what.is_index = true;
    } else if (a == "--merge") {
      what.merge = true;
    } else if (a.compare(0, 2, "--") == 0) {
      return refuse("import data", "unknown option " + a + " (vxhost --help explains every option)");
    } else {
      words.push_back(a);
    }
  }
  if (words.size() != 2) return refuse("import data", "give a data set number and a CSV file: import data SET FILE.csv --code CODE");
  if (!th::parse_int(words[0], &what.set))
    return refuse("import data", "the data set '" + words[0] + "' is not a whole number");
  if (!have_code) return refuse("import data", "give the security with --code CODE");
  std::string error;
  if (!parse_security_code(code_text, what.is_index, &what.code, &error)) return refuse("import data", error);
  std::string text;
  if (!read_input(words[1], &text)) return refuse("import data", words[1] + ": cannot open the file");
  std::vector<DataRow> rows;
  if (!parse_data_rows(text, words[1], &rows, &error)) return refuse("import data", error + "; nothing written", 3);
  if (!enter_host_folder(&error)) return refuse("import data", error, 4);
  ImportResult r = import_data(what, rows);
  if (!r.written) return refuse("import data", r.message, 4);
  std::string kept = what.merge ? ", " + std::to_string(r.kept) + " of them kept from the file" : "";
  out("imported " + std::to_string(rows.size()) + " rows of " + words[1] + " into " + r.path + ": " +
      std::to_string(r.records) + " records" + kept + "\n");
  return 0;
}

// vxhost import block N|NAME FILE [--replace]
int import_block_command(const std::vector<std::string>& args) {
  std::vector<std::string> words;
  BlockImport what;
  for (size_t i = 2; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--replace") {
      what.replace = true;
    } else if (a.compare(0, 2, "--") == 0) {
      return refuse("import block", "unknown option " + a + " (vxhost --help explains every option)");
    } else {
      words.push_back(a);
    }
  }
  if (words.size() != 2) return refuse("import block", "give a block and a file: import block N|NAME FILE");
  what.block = words[0];
  std::string text, error;
  if (!read_input(words[1], &text)) return refuse("import block", words[1] + ": cannot open the file");
  std::vector<CodeRow> rows;
  if (!parse_code_rows(text, words[1], &rows, &error)) return refuse("import block", error + "; nothing written", 3);
  if (!enter_host_folder(&error)) return refuse("import block", error, 4);
  BlockImportResult r = import_block(what, rows);
  if (!r.written) return refuse("import block", r.message, r.path.empty() ? 2 : 4);
  out("block " + r.path + ": " + std::to_string(r.added) + " codes added, " + std::to_string(r.present) +
      " already listed; " + std::to_string(r.entries) + " entries now\n");
  return 0;
}

}  // namespace

int run_import(const std::vector<std::string>& args) {
  if (args.size() >= 2 && args[1] == "data") return import_data_command(args);
  if (args.size() >= 2 && args[1] == "block") return import_block_command(args);
  return refuse("import", "import what? import data SET FILE.csv --code CODE, or import block N|NAME FILE");
}

}  // namespace cli
