// The exports of VORNEX.dll and QUMAT.dll as the host calls them: their
// plain names, the decorated names the host resolves, the argument forms a
// formula writes and the bar periods they need; and the reader of a built
// DLL's export and import tables. Plain code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace th {

struct ExportForm {
  const char* name;     // plain name, as formulas spell it
  const char* library;  // "VORNEX" or "QUMAT"
  bool type_encoded;    // exported as ?name@@YGHPAUtagCALCINFO@@@Z, else _name@4
  bool formula;         // a formula function (savedata0 is not)
  int required;         // the arguments a call must give: the form's names before its optional part
  const char* form;     // the call as a formula writes it (GBK)
  const char* periods;  // the periods it works on (GBK), "" for any
  const char* form_en;     // the same two in English
  const char* periods_en;
};

// The form and the periods in the language of the messages.
const char* form_text(const ExportForm& f);
const char* periods_text(const ExportForm& f);

// Every export of both libraries, in the order of the guide's list.
const std::vector<ExportForm>& export_forms();

// The export of that plain name (exact spelling), or null.
const ExportForm* find_export(const std::string& plain);

// The decorated name the host resolves for a formula export's plain name,
// or "" when the name is not one of the libraries' formula exports.
std::string decorated_name(const std::string& plain);

// The formula export whose name is nearest to a misspelt one (the same
// name in other letter case first, then the fewest edits, at most a third
// of the name's length and at least 2), or "" when none is near.
std::string nearest_export(const std::string& misspelt);

// Of the names, the one nearest to a misspelt one by the same measure, or
// "" when none is near.
std::string nearest_name(const std::string& misspelt, const std::vector<std::string>& names);

}  // namespace th

namespace th {

// What the headers of a Windows DLL hold: read from the file's bytes, every
// offset checked against the file, so a damaged or foreign file is refused
// with a message (never read past its end, never looped on).
enum class PeKind { kPe32, kPe32Plus };  // 32-bit (i386) or 64-bit (x86-64) images

struct PeExport {
  std::string name;
  uint32_t ordinal = 0;  // with the export directory's base added
  uint32_t rva = 0;      // the function's address, relative to the image base
};

struct PeImage {
  PeKind kind = PeKind::kPe32;
  uint16_t machine = 0;   // 0x14c for i386, 0x8664 for x86-64
  uint64_t image_base = 0;
  uint64_t export_directory_at = 0;  // its offset in the file, 0 when there is none
  std::vector<PeExport> exports;  // in the order of the name table
  uint32_t unnamed_exports = 0;   // exports reachable by ordinal only
  std::vector<std::string> imports;  // the imported DLLs' names, as written
};

const char* pe_kind_name(PeKind kind);  // "PE32" or "PE32+"

// Reads the image in `bytes` into `out`, which must be of the kind `want`.
// Returns "" when it could, else why not (a PE32+ file asked for as PE32,
// a header or table that lies outside the file, an unterminated name).
std::string read_pe(const std::string& bytes, PeKind want, PeImage* out);

}  // namespace th
