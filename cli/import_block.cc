#include "cli/import_block.h"

#include "cli/import_file.h"
#include "frame/paths.h"
#include "frame/text.h"
#include "host/csv_text.h"

namespace cli {
namespace {

bool fail(std::string* error, const std::string& text) {
  *error = text;
  return false;
}

bool all_digits(const std::string& s, size_t n) {
  return s.size() == n && s.find_first_not_of("0123456789") == std::string::npos;
}

// The entry code of one code text, or "" when it is none of the forms.
std::string entry_code_of(const std::string& text) {
  std::string t = text.substr(0, text.find_first_of(" \t"));
  if (all_digits(t, 6) || all_digits(t, 5)) return vx::block_form_code(t.c_str());
  if (t.size() < 7) return "";
  std::string prefix = t.substr(0, 2), digits = t.substr(2);
  for (char& c : prefix)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if ((prefix == "SH" || prefix == "SZ") && all_digits(digits, 6)) return prefix + digits;
  if (prefix == "HK" && all_digits(digits, 5)) return prefix + digits;
  return "";
}

const char kForms[] = "six digits (600000), five digits for Hong Kong (00700), or behind SH, SZ or HK (SH600000)";

}  // namespace

bool parse_code_rows(const std::string& text, const std::string& path, std::vector<CodeRow>* rows,
                     std::string* error) {
  rows->clear();
  std::vector<std::string> lines = th::text_lines(text);
  bool first = true;
  int code_col = 0, reserved_col = -1;
  for (size_t k = 0; k < lines.size(); ++k) {
    const int line_no = static_cast<int>(k) + 1;
    const std::string where = th::at_line(path, line_no);
    if (th::blank_line(lines[k])) continue;
    std::vector<std::string> f = th::split_csv_line(lines[k]);
    if (first) {
      first = false;
      std::vector<std::string> names;  // a tab may part the names of a header
      for (const std::string& field : f) names.push_back(field.substr(0, field.find_first_of(" \t")));
      int named = th::find_column(names, {"code", "代码", "证券代码", "股票代码"});
      if (entry_code_of(f[0]).empty() && named >= 0) {
        code_col = named;
        reserved_col = th::find_column(f, {"reserved"});
        continue;
      }
    }
    if (static_cast<int>(f.size()) <= code_col || (reserved_col >= 0 && static_cast<int>(f.size()) <= reserved_col))
      return fail(error, where + "the line has no field " + std::to_string(code_col + 1));
    CodeRow row{entry_code_of(f[code_col]), 0, line_no};
    if (row.entry_code.empty())
      return fail(error, where + "'" + f[code_col] + "' is not a security code (" + kForms + ")");
    if (reserved_col >= 0) {
      long long v;
      if (!th::parse_int(f[reserved_col], &v))
        return fail(error, where + "the reserved field '" + f[reserved_col] + "' is not a whole number");
      row.reserved = static_cast<int32_t>(v);
    }
    rows->push_back(row);
  }
  if (rows->empty()) return fail(error, path + ": no codes in the file");
  return true;
}

std::vector<vx::BlockEntry> entries_after_import(const std::vector<vx::BlockEntry>& existing,
                                                 const std::vector<CodeRow>& rows, bool replace,
                                                 size_t* added, size_t* present) {
  std::vector<vx::BlockEntry> out;
  if (!replace) out = existing;
  *added = *present = 0;
  for (const CodeRow& row : rows) {
    if (vx::find_block_entry(out, row.entry_code) >= 0) {
      ++*present;
      continue;
    }
    vx::BlockEntry e = vx::make_block_entry(row.entry_code);
    e.reserved = row.reserved;
    out.push_back(e);
    ++*added;
  }
  return out;
}

BlockImportResult import_block(const BlockImport& what, const std::vector<CodeRow>& rows) {
  BlockImportResult r;
  char path[vx::kPathCap];
  long long n;
  bool built;
  if (th::parse_int(what.block, &n)) {
    built = vx::block_path_by_number(path, n);
  } else if (vx::is_plain_name(what.block.c_str())) {
    built = vx::block_path_by_name(path, what.block.c_str());
  } else {
    r.message = "'" + what.block + "' is neither a block number nor a block name (a plain file name)";
    return r;
  }
  if (!built) {
    r.message = "the path of block " + what.block + " cannot be built (too long?)";
    return r;
  }
  r.path = path;
  UpdateStatus st = update_file(path, [&](bool existed, const std::string& old, std::string* updated) {
    vx::BlockFile block = vx::parse_block(old.data(), old.size());
    std::vector<vx::BlockEntry> entries = entries_after_import(block.entries, rows, what.replace, &r.added, &r.present);
    r.entries = entries.size();
    *updated = vx::encode_block(existed && block.has_header ? block.header : vx::BLOCK_MAGIC, entries);
  });
  if (st != UpdateStatus::kWritten) {
    r.message = update_problem(st, r.path);
    return r;
  }
  r.written = true;
  return r;
}

}  // namespace cli
