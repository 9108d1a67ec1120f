// vxhost import: outside data brought in as the libraries' files. The
// command line is read here; the rules of what a data set or a block keeps
// are the engines' (customdata/series_import.h, blocks/list_import.h).
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/console.h"
#include "cli/host_side.h"
#include "cli/import_block.h"
#include "cli/import_data.h"
#include "cli/import_text.h"
#include "cli/messages.h"
#include "cli/options.h"
#include "host/csv_text.h"
#include "host/export_table.h"

namespace cli {
namespace {

using th::say;

bool is_help(const std::string& a) { return a == "-h" || a == "--help" || a == "help"; }

// A word of an import's command line that is none of its own options: a
// request for the command's help (shown; *rc 0), an unknown option
// (refused; *rc 2), or a word kept in *words. True when the command ends
// there, with its exit code in *rc.
bool ends_command(const std::string& a, const char* command, const th::Msg& help,
                  std::vector<std::string>* words, int* rc) {
  if (is_help(a)) {
    out(th::text(help));
    *rc = 0;
    return true;
  }
  if (a.compare(0, 2, "--") == 0) {
    static const std::vector<std::string> kData = {"--code", "--index", "--merge", "--replace", "--skip-empty",
                                                   "--last", "--daily", "--column", "--help"};
    static const std::vector<std::string> kBlock = {"--replace", "--help"};
    std::string near = th::nearest_name(a, std::string(command) == "import data" ? kData : kBlock);
    *rc = refuse(command, say(msg::kUnknownImportOption, a.c_str(), command) +
                              (near.empty() ? "" : say(msg::kDidYouMeanOption, near.c_str())));
    return true;
  }
  words->push_back(a);
  return false;
}

// The notes of a file read (title lines, footers left out), on standard
// error, so standard output holds only the result.
void note(const std::vector<std::string>& notes) {
  for (const std::string& n : notes) err(n + "\n");
}

// vxhost import data SET FILE.csv --code CODE [--index] [--merge] [--last N]
//                    [--daily last|mean] [--skip-empty]
int import_data_command(const std::vector<std::string>& args) {
  const char* kCommand = "import data";
  std::vector<std::string> words;
  std::string code_text, v;
  bool have_code = false;
  DataImport what;
  DataRead how;
  int rc;
  for (size_t i = 2; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--code") {
      if (!option_value(args, &i, &code_text)) return refuse(kCommand, th::text(msg::kCodeNeedsValue));
      have_code = true;
    } else if (a == "--index") {
      what.is_index = true;
    } else if (a == "--merge") {
      what.merge = true;
    } else if (a == "--replace") {
      what.replace = true;
    } else if (a == "--skip-empty") {
      how.skip_empty = true;
    } else if (a == "--column") {
      if (!option_value(args, &i, &how.column)) return refuse(kCommand, th::text(msg::kColumnNeedsValue));
    } else if (a == "--last") {
      long long n = 0;
      if (!option_value(args, &i, &v) || !th::parse_int(v, &n) || n <= 0)
        return refuse(kCommand, th::text(msg::kLastNeedsValue));
      what.last = static_cast<size_t>(n);
    } else if (a == "--daily") {
      if (!option_value(args, &i, &v) || (v != "last" && v != "mean"))
        return refuse(kCommand, th::text(msg::kDailyNeedsValue));
      what.daily = v == "last" ? vx::DailyFold::kLast : vx::DailyFold::kMean;
    } else if (ends_command(a, kCommand, msg::kImportDataHelp, &words, &rc)) {
      return rc;
    }
  }
  if (words.size() != 2) return refuse(kCommand, th::text(msg::kImportDataWords));
  if (!th::parse_int(words[0], &what.set)) return refuse(kCommand, say(msg::kSetNotANumber, words[0].c_str()));
  if (!have_code) return refuse(kCommand, th::text(msg::kGiveCode));
  std::string error, text;
  if (!parse_security_code(code_text, what.is_index, &what.code, &error)) return refuse(kCommand, error);
  if (!read_user_text(words[1], &text, &error)) return refuse(kCommand, error);
  std::vector<DataRow> rows;
  bool parsed = parse_data_rows(text, words[1], &rows, &error, &how);
  note(how.notes);
  if (!parsed) return refuse(kCommand, error + th::text(msg::kNothingWritten), 3);
  if (how.skipped) err(say(msg::kEmptySkipped, static_cast<int>(how.skipped)) + "\n");
  if (!enter_host_folder(&error)) return refuse(kCommand, error, 4);
  ImportResult r = import_data(what, rows);
  if (!r.written) return refuse(kCommand, r.message, r.refused ? 3 : 4);
  out(r.summary);
  return 0;
}

// vxhost import block N|NAME FILE [--replace]
int import_block_command(const std::vector<std::string>& args) {
  const char* kCommand = "import block";
  std::vector<std::string> words;
  BlockImport what;
  int rc;
  for (size_t i = 2; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--replace") {
      what.replace = true;
    } else if (ends_command(a, kCommand, msg::kImportBlockHelp, &words, &rc)) {
      return rc;
    }
  }
  if (words.size() != 2) return refuse(kCommand, th::text(msg::kImportBlockWords));
  what.block = words[0];
  std::string text, error;
  if (!read_user_text(words[1], &text, &error)) return refuse(kCommand, error);
  std::vector<CodeRow> rows;
  std::vector<std::string> notes;
  bool parsed = parse_code_rows(text, words[1], &rows, &error, &notes);
  note(notes);
  if (!parsed) return refuse(kCommand, error + th::text(msg::kNothingWritten), 3);
  if (!enter_host_folder(&error)) return refuse(kCommand, error, 4);
  BlockImportResult r = import_block(what, rows);
  if (!r.written) return refuse(kCommand, r.message, r.bad_block || r.path.empty() ? 2 : 4);
  out(say(msg::kBlockImported, r.path.c_str(), static_cast<int>(r.added), static_cast<int>(r.present),
          static_cast<int>(r.entries)) + "\n");
  return 0;
}

}  // namespace

int run_import(const std::vector<std::string>& args) {
  if (args.size() >= 2 && args[1] == "data") return import_data_command(args);
  if (args.size() >= 2 && args[1] == "block") return import_block_command(args);
  if (args.size() >= 2 && is_help(args[1])) {
    out(th::text(msg::kImportHelp));
    return 0;
  }
  err(th::text(msg::kImportHelp));
  return 2;
}

}  // namespace cli
