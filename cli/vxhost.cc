// The command-line host: loads VORNEX.dll or QUMAT.dll from its own folder
// (the host folder the libraries see), reads bars from a CSV file and calls
// one export the way the DZH host does; `vxhost list` shows the exports,
// `vxhost dump FILE` one of the libraries' or the host's files, and
// `vxhost import` brings outside data in as those files. It speaks Chinese
// unless --lang en or VXHOST_LANG=en asks for English.
#include <windows.h>

#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/console.h"
#include "cli/host_side.h"
#include "cli/messages.h"
#include "cli/options.h"
#include "host/csv_text.h"
#include "host/export_table.h"
#include "vx_version.h"

namespace cli {

// Columns padded by bytes: a Chinese character takes two bytes in GBK and
// two columns on a console, so the columns line up.
int run_list() {
  std::string text = th::text(msg::kListHead);
  for (const th::ExportForm& f : th::export_forms()) {
    std::string form = th::form_text(f);
    std::string line = "  " + std::string(f.library) + "  " + form;
    if (*f.periods) line += std::string(form.size() < 40 ? 40 - form.size() : 1, ' ') + "  " + th::periods_text(f);
    text += line + "\n";
  }
  text += th::text(msg::kListFoot);
  out(text);
  return 0;
}

// The version a file's version resource gives (its fixed file version,
// x.y.z.w), or "" when it has none.
std::string file_version(const std::string& path) {
  DWORD handle = 0, size = GetFileVersionInfoSizeA(path.c_str(), &handle);
  if (size == 0) return "";
  std::vector<char> info(size);
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT n = 0;
  if (!GetFileVersionInfoA(path.c_str(), 0, size, info.data()) ||
      !VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &n) || !fixed)
    return "";
  return std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." + std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
         std::to_string(HIWORD(fixed->dwFileVersionLS)) + "." + std::to_string(LOWORD(fixed->dwFileVersionLS));
}

// vxhost --version: its own version, and that of each library beside it.
int run_version() {
  std::string text = th::say(msg::kVersion, VX_VERSION_TEXT);
  for (const char* dll : {"VORNEX.dll", "QUMAT.dll"}) {
    std::string path = plugin_folder() + dll, v = file_version(path);
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)
      text += th::say(msg::kDllMissing, path.c_str());
    else
      text += v.empty() ? th::say(msg::kDllNoVersion, path.c_str()) : th::say(msg::kDllVersion, path.c_str(), v.c_str());
  }
  out(text);
  return 0;
}

}  // namespace cli

namespace {

// The language --lang names: zh or en, any letter case.
bool parse_lang(const std::string& v, th::Lang* lang) {
  if (th::same_name(v, "zh") || th::same_name(v, "cn")) {
    *lang = th::Lang::kChinese;
  } else if (th::same_name(v, "en")) {
    *lang = th::Lang::kEnglish;
  } else {
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  th::set_lang(th::lang_from_environment());
  // --lang is taken first, so that every message, those about the other
  // options included, is in the language asked for.
  const std::vector<std::string> words(argv + 1, argv + argc);
  for (size_t i = 0; i < words.size(); ++i) {
    size_t at = i;
    std::string v;
    th::Lang lang;
    if (words[i] == "--lang" && cli::option_value(words, &at, &v) && parse_lang(v, &lang)) th::set_lang(lang);
  }
  std::vector<std::string> args;
  std::string host_dir;
  bool have_host_dir = false;
  std::vector<std::string> forwarded;  // for a run from another host folder
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& a = words[i];
    if (a == "--host-dir" || a == "--encoding" || a == "--lang") {
      std::string v;
      if (!cli::option_value(words, &i, &v)) {
        if (a == "--host-dir") return cli::refuse(th::say(cli::msg::kNeedsFolder, a.c_str()));
        return cli::refuse(th::text(a == "--encoding" ? cli::msg::kNeedsEncoding : cli::msg::kNeedsLang));
      }
      if (a == "--host-dir") {
        host_dir = v;
        have_host_dir = true;
        continue;
      }
      if (a == "--lang") {
        th::Lang lang;
        if (!parse_lang(v, &lang)) return cli::refuse(th::say(cli::msg::kBadLang, v.c_str()));
      } else if (v == "utf8" || v == "utf-8" || v == "UTF-8") {
        cli::set_output_encoding(cli::Encoding::kUtf8);
      } else if (v == "gbk" || v == "GBK") {
        cli::set_output_encoding(cli::Encoding::kGbk);
      } else {
        return cli::refuse(th::say(cli::msg::kBadEncoding, v.c_str()));
      }
      forwarded.push_back(a);
      forwarded.push_back(v);
      continue;
    }
    args.push_back(a);
    forwarded.push_back(a);
  }
  if (have_host_dir) {
    std::string error;
    int rc = cli::run_from_host_dir(host_dir, forwarded, &error);
    if (rc >= 0) {
      if (!error.empty()) cli::err("vxhost: " + error + "\n");
      return rc;
    }
  }
  if (args.empty() || args[0] == "-h" || args[0] == "--help" || args[0] == "help") {
    if (args.empty()) {
      cli::err(cli::usage());
      return 2;
    }
    cli::out(cli::usage());
    return 0;
  }
  if (args[0] == "list") return cli::run_list();
  if (args[0] == "--version" || args[0] == "version") return cli::run_version();
  if (args[0] == "dump") return cli::run_dump(args);
  if (args[0] == "import") return cli::run_import(args);
  return cli::run_call(args);
}
