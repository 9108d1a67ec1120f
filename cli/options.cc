#include "cli/options.h"

#include <cstdint>

#include "cli/messages.h"
#include "host/csv_text.h"
#include "host/export_table.h"

namespace cli {

const char* usage() { return th::text(msg::kUsage); }

const std::vector<std::string>& call_option_names() {
  static const std::vector<std::string> kNames = {"--bars",  "--code", "--plot",  "--index", "--sort",
                                                  "--skip-empty", "--no-bars", "--period", "--start", "--tail",
                                                  "--help", "--host-dir", "--encoding", "--lang", "--version"};
  return kNames;
}

namespace {

using th::fail;

bool to_int(const std::string& s, int* out) {
  long long v;
  if (!th::parse_int(s, &v)) return false;
  *out = static_cast<int>(v);
  return true;
}

// A chart's file name: a name before ".svg", in any letter case.
bool names_svg(const std::string& path) {
  // Four characters for the ending and one before it: a.svg passes, .svg is too short, and
  // charts/.svg fails on the slash before the dot.
  if (path.size() < 5) return false;
  char before = path[path.size() - 5];
  return th::same_name(path.substr(path.size() - 4), ".svg") && before != '\\' && before != '/';
}

}  // namespace

bool option_value(const std::vector<std::string>& args, size_t* i, std::string* value) {
  if (*i + 1 >= args.size() || args[*i + 1].compare(0, 2, "--") == 0) return false;
  *value = args[++*i];
  return true;
}

bool parse_options(const std::vector<std::string>& args, Options* o, std::string* error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](const th::Msg& needs, std::string* out) {
      return option_value(args, &i, out) || fail(error, th::say(needs, a.c_str()));
    };
    auto number = [&](int lo, int hi, int* out) {
      std::string v;
      if (!value(msg::kNeedsWholeNumber, &v)) return false;
      if (!to_int(v, out)) return fail(error, th::say(msg::kNotWholeNumber, a.c_str(), v.c_str()));
      if (*out < lo || *out > hi)
        return fail(error, hi == INT32_MAX ? th::say(msg::kOutOfRangeUp, a.c_str(), v.c_str(), lo)
                                           : th::say(msg::kOutOfRange, a.c_str(), v.c_str(), lo, hi));
      return true;
    };
    if (a == "-h" || a == "--help") {
      o->help = true;
      return true;
    } else if (a == "--bars") {
      if (!value(msg::kNeedsFileName, &o->bars_path)) return false;
    } else if (a == "--code") {
      if (!value(msg::kNeedsCode, &o->code)) return false;
      o->code_given = true;
    } else if (a == "--plot") {
      if (!value(msg::kNeedsFileName, &o->plot_path)) return false;
      if (!names_svg(o->plot_path)) return fail(error, th::say(msg::kPlotNotSvg, o->plot_path.c_str()));
    } else if (a == "--index") {
      o->is_index = true;
    } else if (a == "--sort") {
      o->sort = true;
    } else if (a == "--skip-empty") {
      o->skip_empty = true;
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
        if (a.empty() || a[0] == '-') {
          std::string near = th::nearest_name(a, call_option_names());
          return fail(error, th::say(msg::kUnknownOption, a.c_str()) +
                                 (near.empty() ? "" : th::say(msg::kDidYouMeanOption, near.c_str())));
        }
        arg.is_series = true;
        arg.column = a;
      }
      if (o->export_name.empty()) return fail(error, th::say(msg::kArgBeforeExport, a.c_str()));
      if (o->args.size() == 4) return fail(error, th::text(msg::kTooManyArgs));
      o->args.push_back(arg);
      if (!o->arg_text.empty()) o->arg_text += ", ";
      o->arg_text += a;
    }
  }
  if (o->export_name.empty()) return fail(error, th::text(msg::kNoExport));
  for (size_t i = 1; i < o->args.size(); ++i)
    if (o->args[i].is_series)
      return fail(error, th::say(msg::kArgNotSeries, static_cast<int>(i + 1), o->args[i].column.c_str()));
  return true;
}

bool check_against_bars(const Options& o, const th::BarTable& table, std::string* error) {
  int n = static_cast<int>(table.bars.size());
  if (o.start >= n)
    return fail(error, th::say(msg::kStartOutside, o.start, n, table.path.c_str(), n - 1));
  return true;
}

}  // namespace cli
