#include "cli/options.h"

#include <cstdint>

#include "host/csv_text.h"

namespace cli {

const char* usage() {
  return "usage: vxhost EXPORT --bars FILE.csv [options] [ARG1 [ARG2 [ARG3 [ARG4]]]]\n"
         "       vxhost list\n"
         "       vxhost dump FILE [--kind KIND] [--csv] [--code CODE]\n"
         "       vxhost import data SET FILE.csv --code CODE [--index] [--merge]\n"
         "       vxhost import block N|NAME FILE [--replace]\n"
         "\n"
         "Calls one export of VORNEX.dll or QUMAT.dll the way the DZH host does, on\n"
         "bars read from a CSV file, and prints the return value, each bar with the\n"
         "result the export wrote (- where it wrote nothing) and the lines the call\n"
         "added to VORNEX.log.\n"
         "\n"
         "  EXPORT           an export's plain name, spelt exactly: Tline, savedata,\n"
         "                   SORTING, ... (vxhost list shows them all)\n"
         "  ARG              a number, or (argument 1 only) a series: a column of the\n"
         "                   bar file by its header name, Chinese names included, or\n"
         "                   a bar field: open high low close volume amount\n"
         "  --bars FILE.csv  the bars, one row each: a date (YYYY-MM-DD, YYYY/MM/DD or\n"
         "                   YYYYMMDD, optionally with HH:MM[:SS]), open, high, low,\n"
         "                   close[, volume, amount, more columns]. A header line maps\n"
         "                   the columns by name in any order (date/日期, open/开盘,\n"
         "                   high/最高, low/最低, close/收盘, volume/成交量,\n"
         "                   amount/成交额, ...). Rows must be in time order.\n"
         "  --sort           sort rows that are out of time order instead of refusing\n"
         "  --period N       period code of the bars: 1 minute series, 2 ticks,\n"
         "                   3 1-minute, 4 5-minute, 5 15-minute, 6 30-minute,\n"
         "                   7 60-minute, 8 day, 9 week, 10 month; default 8\n"
         "  --code CODE      the security's code (label), default 600000\n"
         "  --index          the security is an index\n"
         "  --start N        first valid index of argument 1 (param1_start), from 0 to\n"
         "                   the number of bars less 1; default 0 for a series and\n"
         "                   -1 (a single number) for a number\n"
         "  --tail N         show only the last N bars (0, the default, shows all)\n"
         "  --no-bars        show no bars, only the return value and the log\n"
         "  --plot FILE.svg  also draw the bars as candles with the call's result:\n"
         "                   numbered marks for Tline, TlineAll, TlineNear and\n"
         "                   TlineLow, buy and sell marks for Trade, TradeTime and\n"
         "                   Deal, a line for any other export\n"
         "\n"
         "  list             the exports with their arguments and periods\n"
         "  dump FILE        print one of the libraries' or the host's files as text, or\n"
         "                   with --csv as CSV; --kind is block, data, floats, fb,\n"
         "                   alert, account, stkinfo, stkinfo70, stkinfo60 or hst\n"
         "                   (guessed from the file name when missing); --code shows\n"
         "                   one security of a STKINFO or account file. Exit 0, 2 when\n"
         "                   the file cannot be read or its kind told, 3 when it is\n"
         "                   damaged (the text shows it up to the damage)\n"
         "  import data SET FILE.csv --code CODE\n"
         "                   make the custom data file of data set SET for CODE from\n"
         "                   date,value rows (or dump --csv output), as savedata would\n"
         "                   leave it; --index for an index, --merge keeps the days of\n"
         "                   the file that the CSV does not name\n"
         "  import block N|NAME FILE\n"
         "                   add the codes of FILE (one a line: 600000, 00700, SH600000;\n"
         "                   or dump --csv output) to block number N or block NAME, in\n"
         "                   file order; --replace starts from an empty block\n"
         "                   Imports change nothing when any line is bad. Exit 0, 2 for\n"
         "                   a mistake on the command line or an unreadable file, 3 for\n"
         "                   a bad line, 4 when the file could not be written\n"
         "\n"
         "Options of every command:\n"
         "  --host-dir DIR   use DIR as the host folder (the folder the libraries see as\n"
         "                   the host program's, and where VORNEX.log goes) instead of\n"
         "                   vxhost's own folder; try it on a copy of an installation\n"
         "  --encoding E     how text is written when the output is not a console:\n"
         "                   utf8 (the default) or gbk; a console always shows Chinese\n"
         "  -h, --help       this text\n";
}

namespace {

bool to_int(const std::string& s, int* out) {
  long long v;
  if (!th::parse_int(s, &v)) return false;
  *out = static_cast<int>(v);
  return true;
}

bool fail(std::string* error, const std::string& text) {
  *error = text;
  return false;
}

}  // namespace

bool parse_options(const std::vector<std::string>& args, Options* o, std::string* error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // The value of an option: the next word, unless that is another option.
    auto value = [&](const char* what, std::string* out) {
      if (i + 1 >= args.size() || args[i + 1].compare(0, 2, "--") == 0)
        return fail(error, a + " needs " + what);
      *out = args[++i];
      return true;
    };
    auto number = [&](int lo, int hi, int* out) {
      std::string v;
      if (!value("a whole number", &v)) return false;
      if (!to_int(v, out)) return fail(error, a + " needs a whole number, not '" + v + "'");
      if (*out < lo || *out > hi)
        return fail(error, a + " " + v + " is out of range (" + std::to_string(lo) +
                               (hi == INT32_MAX ? " or more" : " to " + std::to_string(hi)) + ")");
      return true;
    };
    if (a == "-h" || a == "--help") {
      o->help = true;
      return true;
    } else if (a == "--bars") {
      if (!value("a file name", &o->bars_path)) return false;
    } else if (a == "--code") {
      if (!value("a security code", &o->code)) return false;
    } else if (a == "--plot") {
      if (!value("a file name", &o->plot_path)) return false;
    } else if (a == "--index") {
      o->is_index = true;
    } else if (a == "--sort") {
      o->sort = true;
    } else if (a == "--no-bars") {
      o->quiet_bars = true;
    } else if (a == "--period") {
      if (!number(1, 10, &o->period)) return false;
    } else if (a == "--start") {
      if (!number(0, INT32_MAX, &o->start)) return false;
    } else if (a == "--tail") {
      if (!number(0, INT32_MAX, &o->tail)) return false;
    } else if (o->export_name.empty() && !a.empty() && a[0] != '-') {
      o->export_name = a;
    } else {
      Arg arg;
      if (!th::parse_finite_float(a, &arg.value)) {
        if (a.empty() || a[0] == '-') return fail(error, "unknown option " + a);
        arg.is_series = true;
        arg.column = a;
      }
      if (o->export_name.empty()) return fail(error, "no export named before the argument " + a);
      if (o->args.size() == 4) return fail(error, "at most four arguments");
      o->args.push_back(arg);
      if (!o->arg_text.empty()) o->arg_text += ", ";
      o->arg_text += a;
    }
  }
  if (o->export_name.empty()) return fail(error, "no export named");
  if (o->bars_path.empty()) return fail(error, "no bar file (--bars FILE.csv)");
  for (size_t i = 1; i < o->args.size(); ++i)
    if (o->args[i].is_series)
      return fail(error, "argument " + std::to_string(i + 1) + " must be a number, not the series '" +
                             o->args[i].column + "'");
  return true;
}

bool check_against_bars(const Options& o, const th::BarTable& table, std::string* error) {
  int n = static_cast<int>(table.bars.size());
  if (o.start >= n)
    return fail(error, "--start " + std::to_string(o.start) + " lies outside the " + std::to_string(n) +
                           " bars of " + table.path + " (0 to " + std::to_string(n - 1) + ")");
  return true;
}

}  // namespace cli
