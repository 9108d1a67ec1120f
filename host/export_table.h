// The exports of VORNEX.dll and QUMAT.dll as the host calls them: their
// plain names, the decorated names the host resolves, the argument forms a
// formula writes and the bar periods they need. Plain code.
#pragma once

#include <string>
#include <vector>

namespace th {

struct ExportForm {
  const char* name;     // plain name, as formulas spell it
  const char* library;  // "VORNEX" or "QUMAT"
  bool type_encoded;    // exported as ?name@@YGHPAUtagCALCINFO@@@Z, else _name@4
  bool formula;         // a formula function (savedata0 is not)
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
