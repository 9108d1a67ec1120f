#include "cli/options.h"

#include <cstdlib>
#include <cctype>
#include <cstring>

namespace cli {

const char* usage() {
  return "usage: vxhost EXPORT --bars FILE.csv [--period N] [--code CODE] [--index]\n"
         "              [--start N] [--tail N] [--no-bars] [--plot FILE.svg]\n"
         "              [ARG1 [ARG2 [ARG3 [ARG4]]]]\n"
         "       vxhost dump FILE [--kind KIND] [--csv] [--code CODE]\n"
         "  EXPORT  a plain export name: Tline, savedata, readdata, SORTING, ...\n"
         "  ARG     a number, or a series: a bar column (open high low close volume\n"
         "          amount) or a further CSV column by its header name (argument 1 only)\n"
         "  --period  period code of the bars (1 minute series, 2 ticks, 3..7 minutes,\n"
         "            8 day, 9 week, 10 month); default 8\n"
         "  --start   first valid index of a series argument 1; default 0\n"
         "  --plot    write the bars as candles with the call's result as an SVG chart\n"
         "            (marks with their numbers for Tline, TlineAll, TlineNear and\n"
         "            TlineLow, a line for any other export)\n"
         "  dump      print one of the libraries' or the host's files as text (or CSV):\n"
         "            KIND is block, data, floats, fb, alert, account, stkinfo,\n"
         "            stkinfo70, stkinfo60 or hst (guessed from the file name when\n"
         "            missing); --code picks one security of a STKINFO or account file\n";
}

namespace {

bool to_int(const char* s, int* out) {
  char* end = nullptr;
  long v = std::strtol(s, &end, 10);
  if (!*s || *end) return false;
  *out = static_cast<int>(v);
  return true;
}

}  // namespace

bool parse_options(int argc, char** argv, Options* o, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto need = [&](const char* what) -> const char* {
      if (i + 1 >= argc) {
        *error = a + " needs " + what;
        return nullptr;
      }
      return argv[++i];
    };
    if (a == "-h" || a == "--help") {
      o->help = true;
      return true;
    } else if (a == "--bars") {
      const char* v = need("a file");
      if (!v) return false;
      o->bars_path = v;
    } else if (a == "--code") {
      const char* v = need("a security code");
      if (!v) return false;
      o->code = v;
    } else if (a == "--plot") {
      const char* v = need("a file");
      if (!v) return false;
      o->plot_path = v;
    } else if (a == "--index") {
      o->is_index = true;
    } else if (a == "--no-bars") {
      o->quiet_bars = true;
    } else if (a == "--period" || a == "--start" || a == "--tail") {
      const char* v = need("a whole number");
      if (!v) return false;
      int n;
      if (!to_int(v, &n)) {
        *error = a + " needs a whole number, not '" + v + "'";
        return false;
      }
      (a == "--period" ? o->period : a == "--start" ? o->start : o->tail) = n;
    } else if (a.size() > 1 && a[0] == '-' && !(a[1] >= '0' && a[1] <= '9') && a[1] != '.') {
      *error = "unknown option " + a;
      return false;
    } else if (o->export_name.empty()) {
      o->export_name = a;
    } else {
      if (o->args.size() == 4) {
        *error = "at most four arguments";
        return false;
      }
      Arg arg;
      char* end = nullptr;
      double v = std::strtod(a.c_str(), &end);
      if (end != a.c_str() && *end == '\0') {
        arg.value = static_cast<float>(v);
      } else if (!a.empty() && (std::isalpha(static_cast<unsigned char>(a[0])) || a[0] == '_')) {
        arg.is_series = true;
        arg.column = a;
      } else {
        *error = "argument '" + a + "' is neither a number nor a column name";
        return false;
      }
      o->args.push_back(arg);
      if (!o->arg_text.empty()) o->arg_text += ", ";
      o->arg_text += a;
    }
  }
  if (o->export_name.empty()) {
    *error = "no export named";
    return false;
  }
  if (o->bars_path.empty()) {
    *error = "no bar file (--bars FILE.csv)";
    return false;
  }
  return true;
}

}  // namespace cli
