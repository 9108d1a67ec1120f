#include "cli/import_block.h"

#include "cli/import_file.h"
#include "cli/messages.h"
#include "frame/paths.h"
#include "host/csv_text.h"

namespace cli {
namespace {

using th::fail;
using th::say;

bool all_digits(const std::string& s, size_t n) {
  return s.size() == n && s.find_first_not_of("0123456789") == std::string::npos;
}

// The entry code of one code text, or "" when it is none of the forms.
std::string entry_code_of(const std::string& text) {
  // Only the part before the first blank counts, so a name may follow the code. Bare digits, five
  // or six, get their form from vx::block_form_code. With a prefix the length must fit: SH and SZ
  // need six digits and HK five, so SH with 00700 gives "".
  std::string prefix, digits;
  th::split_code_form(text.substr(0, text.find_first_of(" \t")), &prefix, &digits);
  if (prefix.empty() && (all_digits(digits, 6) || all_digits(digits, 5))) return vx::block_form_code(digits.c_str());
  if ((prefix == "SH" || prefix == "SZ") && all_digits(digits, 6)) return prefix + digits;
  if (prefix == "HK" && all_digits(digits, 5)) return prefix + digits;
  return "";
}

}  // namespace

bool parse_code_rows(const std::string& text, const std::string& path, std::vector<CodeRow>* rows,
                     std::string* error, std::vector<std::string>* notes) {
  rows->clear();
  th::TextTable t = th::read_table(text, path);
  if (notes) *notes = t.notes;
  int code_col = 0, reserved_col = -1;
  size_t first = 0;
  if (!t.rows.empty()) {
    const std::vector<std::string>& f = t.rows[0];
    std::vector<std::string> names;  // a tab may part the names of a header
    for (const std::string& field : f) names.push_back(field.substr(0, field.find_first_of(" \t")));
    int named = th::find_column(names, th::code_column_names());
    if (entry_code_of(f[0]).empty() && named >= 0) {
      code_col = named;
      reserved_col = th::find_column(f, {"reserved"});
      first = 1;
    }
  }
  for (size_t k = first; k < t.rows.size(); ++k) {
    const std::vector<std::string>& f = t.rows[k];
    const std::string where = th::at_line(path, t.lines[k]);
    if (static_cast<int>(f.size()) <= code_col || (reserved_col >= 0 && static_cast<int>(f.size()) <= reserved_col))
      return fail(error, where + say(msg::kNoSuchField, code_col + 1));
    CodeRow row{{entry_code_of(f[code_col]), 0}, t.lines[k]};
    if (row.entry.entry_code.empty()) {
      std::string prefix, bare;
      th::split_code_form(f[code_col].substr(0, f[code_col].find_first_of(" \t")), &prefix, &bare);
      if (th::lost_leading_zeros(bare))
        return fail(error, where + say(msg::kLostZeros, f[code_col].c_str(), static_cast<int>(bare.size())));
      return fail(error, where + say(msg::kNotAListCode, f[code_col].c_str()));
    }
    if (reserved_col >= 0) {
      long long v;
      if (!th::parse_int(f[reserved_col], &v)) return fail(error, where + say(msg::kBadReserved, f[reserved_col].c_str()));
      row.entry.reserved = static_cast<int32_t>(v);
    }
    rows->push_back(row);
  }
  if (rows->empty()) return fail(error, say(msg::kNoCodes, path.c_str()));
  return true;
}

BlockImportResult import_block(const BlockImport& what, const std::vector<CodeRow>& rows) {
  vx::ListImport in;
  // One call decides and converts: a block given as 12 sets by_number and number 12, and the name
  // still holds the text.
  in.by_number = th::parse_int(what.block, &in.number);
  in.name = what.block;
  in.replace = what.replace;
  std::vector<vx::ListEntry> list;
  for (const CodeRow& row : rows) list.push_back(row.entry);
  vx::ListImportResult r = vx::import_list(in, list);
  BlockImportResult out;
  // Path and counts are copied whatever the outcome, so they reach the caller on failure too.
  out.path = r.path;
  out.added = r.added;
  out.present = r.present;
  out.entries = r.entries;
  switch (r.outcome) {
    case vx::ListOutcome::kWritten: out.written = true; break;
    case vx::ListOutcome::kBadName:
      // Set for this outcome alone, which lets a caller tell a wrong block name from a path or
      // file problem.
      out.bad_block = true;
      out.message = say(msg::kNotABlock, what.block.c_str());
      break;
    case vx::ListOutcome::kPathTooLong: out.message = say(msg::kBlockPathTooLong, what.block.c_str()); break;
    case vx::ListOutcome::kFileFailed: out.message = update_problem(r.file_status, r.path); break;
  }
  return out;
}

}  // namespace cli
