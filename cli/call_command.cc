// vxhost EXPORT: one export called the way the DZH host calls it.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cli/commands.h"
#include "cli/console.h"
#include "cli/host_side.h"
#include "cli/import_data.h"
#include "cli/import_text.h"
#include "cli/messages.h"
#include "cli/options.h"
#include "cli/plot.h"
#include "frame/file_dump.h"
#include "frame/paths.h"
#include "host/bars_csv.h"
#include "host/call.h"
#include "host/csv_text.h"
#include "host/export_table.h"
#include "host/plugin.h"

namespace cli {
namespace {

using th::fail;

// The exit code of a call the export refused (returned -1).
constexpr int kExitRefused = 1;

// refuse() for the checks that answer true or false.
bool refused(const std::string& why) {
  refuse(why);
  return false;
}

long file_size(const char* path) {
  WIN32_FILE_ATTRIBUTE_DATA a;
  if (!GetFileAttributesExA(path, GetFileExInfoStandard, &a)) return 0;
  return static_cast<long>(a.nFileSizeLow);
}

std::string read_from(const char* path, long offset) {
  std::string all, error;
  if (!th::read_text_file(path, &all, &error) || static_cast<size_t>(offset) > all.size()) return "";
  return all.substr(static_cast<size_t>(offset));
}

bool write_whole(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && ok;
}

// A call whose command line, code and bar file passed every check.
struct Checked {
  Options o;
  std::string decorated;  // the export's name as the host resolves it
  th::BarTable table;
  std::vector<float> series;  // argument 1 when it is a column
  std::string plot_path;      // absolute; empty for no chart
  bool period_guessed = false;  // the period came from the bars' times
};

// The code in a file's name: its one run of six digits (day_600000.csv,
// SH600519.txt); false when it has none or several.
bool code_in_file_name(const std::string& path, std::string* code) {
  std::string name = path.substr(path.find_last_of("\\/") == std::string::npos ? 0 : path.find_last_of("\\/") + 1);
  name = name.substr(0, name.rfind('.'));
  int found = 0;
  for (size_t i = 0; i < name.size();) {
    if (name[i] < '0' || name[i] > '9') {
      ++i;
      continue;
    }
    size_t end = name.find_first_not_of("0123456789", i);
    if (end == std::string::npos) end = name.size();
    if (end - i == 6) {
      *code = name.substr(i, 6);
      ++found;
    }
    i = end;
  }
  return found == 1;
}

// The security of the call: --code, else the bar file's code column, else
// the code in the file's name; a --code the column contradicts, or none at
// all, is refused. o->code becomes the bare code.
bool resolve_code(const th::BarTable& t, Options* o, std::string* error) {
  std::string file_code, bare, why;
  if (t.code_line > 0 && !parse_security_code(t.code, o->is_index, &file_code, &why))
    return fail(error, th::at_line(t.path, t.code_line) + th::say(msg::kBadCodeCell, t.code_column.c_str(), why.c_str()));
  if (o->code_given) {
    if (!parse_security_code(o->code, o->is_index, &bare, &why)) return fail(error, th::say(msg::kBadCode, why.c_str()));
    if (!file_code.empty() && bare != file_code)
      return fail(error, th::say(msg::kCodeDisagrees, o->code.c_str(), t.path.c_str(), t.code_line,
                                 t.code_column.c_str(), t.code.c_str()));
  } else if (!file_code.empty()) {
    bare = file_code;
  } else {
    std::string named;
    if (!code_in_file_name(t.path, &named) || !parse_security_code(named, o->is_index, &bare, &why))
      return fail(error, th::say(msg::kNoCode, t.path.c_str()));
    err(th::say(msg::kCodeFromName, bare.c_str(), t.path.c_str()) + "\n");
  }
  o->code = bare;
  return true;
}

const char* period_name(int period) {
  return th::text(msg::kPeriodNames[period >= 1 && period <= 10 ? period : 0]);
}

// The period of the call: --period, else what the bars' times show (a day
// for date-only bars that show none); a --period the times contradict gets
// a note, and intraday bars that show none must be given one.
bool resolve_period(const th::BarTable& t, Options* o, bool* guessed, std::string* error) {
  const int seen = th::period_of_bars(t);
  *guessed = o->period == 0;
  if (o->period == 0) {
    if (seen == 0 && t.intraday) return fail(error, th::say(msg::kPeriodUnknown, t.path.c_str()));
    o->period = seen == 0 ? 8 : seen;
    return true;
  }
  // A minute series (1) has one-minute bars.
  if (seen != 0 && seen != o->period && !(o->period == 1 && seen == 3))
    err(th::say(msg::kPeriodContradicts, o->period, period_name(o->period), seen, period_name(seen)) + "\n");
  return true;
}

// Neither an export nor a command: the nearest command (improt) or export
// suggested.
bool unknown_export(const std::string& name) {
  std::string command = th::nearest_name(name, {"list", "dump", "import", "help"});
  std::string nearest = th::nearest_export(name);
  std::string hint = !command.empty() ? th::say(msg::kDidYouMeanCommand, command.c_str())
                     : nearest.empty() ? "" : th::say(msg::kDidYouMean, nearest.c_str());
  return refused(th::say(msg::kUnknownExport, name.c_str()) + hint + th::text(msg::kSeeList));
}

// Checks everything that can be checked before an export runs. False with
// the exit code in *exit_code (the refusal already said, or --help shown).
bool check_call(const std::vector<std::string>& args, Checked* c, int* exit_code) {
  Options& o = c->o;
  std::string error;
  *exit_code = 2;
  const bool parsed_options = parse_options(args, &o, &error);
  // A misspelt command or export is said first: its other words mean nothing.
  if (!o.export_name.empty() && th::decorated_name(o.export_name).empty()) return unknown_export(o.export_name);
  if (!parsed_options) return refused(error + th::text(msg::kSeeHelp));
  if (o.help) {
    out(usage());
    *exit_code = 0;
    return false;
  }
  c->decorated = th::decorated_name(o.export_name);
  if (o.bars_path.empty()) return refused(std::string(th::text(msg::kNoBars)) + th::text(msg::kSeeHelp));
  std::string text;
  if (!read_user_text(o.bars_path, &text, &error)) return refused(error);
  th::BarRead how;
  how.sort = o.sort;
  how.skip_empty = o.skip_empty;
  bool parsed = th::parse_bars_csv(text, o.bars_path, how, &c->table, &error);
  for (const std::string& n : c->table.notes) err(n + "\n");
  if (!parsed || !check_against_bars(o, c->table, &error)) return refused(error);
  if (!resolve_code(c->table, &o, &error) || !resolve_period(c->table, &o, &c->period_guessed, &error))
    return refused(error);
  if (!o.args.empty() && o.args[0].is_series &&
      !th::column_values(c->table, o.args[0].column, &c->series, &error, o.start < 0 ? 0 : o.start))
    return refused(error);
  if (!o.plot_path.empty()) {
    if (!parent_folder_exists(o.plot_path)) return refused(th::say(msg::kPlotNoFolder, o.plot_path.c_str()));
    c->plot_path = full_path(o.plot_path);
  }
  return true;
}

// What the export did: its return value and the VORNEX.log entries it
// wrote (GBK, without carriage returns).
struct Ran {
  int returned = -1;
  std::string log;
};

// Loads the export's library from vxhost's folder and calls the export
// from the host folder. False, with a message, when it cannot be had.
bool run_export(const Checked& c, th::Call* call, Ran* ran, std::string* error) {
  if (!enter_host_folder(error)) return false;
  const Options& o = c.o;
  std::string dll_path = plugin_folder() + (o.export_name == "SORTING" ? "QUMAT.dll" : "VORNEX.dll");
  th::Plugin dll(dll_path);
  if (!dll.loaded()) return fail(error, th::say(msg::kCannotLoad, dll_path.c_str()));
  th::ExportFn fn = dll.fn(c.decorated.c_str());
  if (!fn) return fail(error, th::say(msg::kNoSuchExport, dll_path.c_str(), c.decorated.c_str()));

  call->code(o.code, o.is_index).period(o.period);
  for (size_t i = 0; i < o.args.size(); ++i) {
    const Arg& a = o.args[i];
    if (a.is_series)
      call->series(c.series, o.start < 0 ? 0 : o.start);
    else if (i == 0)
      call->number(a.value, o.start);
    else if (i == 1)
      call->arg2(a.value);
    else if (i == 2)
      call->arg3(a.value);
    else
      call->arg4(a.value);
  }
  long log_before = file_size("VORNEX.log");
  ran->returned = fn(call->record());
  for (char ch : read_from("VORNEX.log", log_before))
    if (ch != '\r') ran->log += ch;
  return true;
}

// The return value, and each bar (the last --tail of them) with its close
// and the slot the export wrote.
void show_bars(const Checked& c, th::Call& call, const Ran& ran) {
  const Options& o = c.o;
  std::string period = c.period_guessed ? th::say(msg::kPeriodFromTimes, period_name(o.period)) : period_name(o.period);
  out(th::say(msg::kCallHead, o.export_name.c_str(), o.arg_text.c_str(), o.code.c_str(), o.period, period.c_str(),
              call.count()) +
      th::say(msg::kReturned, ran.returned));
  if (o.quiet_bars) return;
  std::string rows = vx::dump_fmt("%6s  %-19s %12s %12s\n", th::text(msg::kTableHead), th::text(msg::kTableTime),
                                  th::text(msg::kTableClose), th::text(msg::kTableResult));
  int first = o.tail > 0 && o.tail < call.count() ? call.count() - o.tail : 0;
  for (int i = first; i < call.count(); ++i) {
    float r = call.result()[i];
    rows += vx::dump_fmt("%6d  %-19s %12s %12s\n", i, vx::civil_text(c.table.bars[i].time, c.table.intraday).c_str(),
                         vx::float_text(c.table.bars[i].close).c_str(),
                         r == th::kUntouched ? "-" : vx::float_text(r).c_str());
  }
  out(rows);
}

// The chart of the call, of the last --tail bars. False when it cannot be
// written.
bool write_chart(const Checked& c, th::Call& call, const Ran& ran) {
  const Options& o = c.o;
  PlotInput in;
  in.bars = c.table.bars;
  in.result = call.result();
  in.untouched = th::kUntouched;
  in.returned = ran.returned;
  in.series = c.series;
  for (const Arg& a : o.args) in.args.push_back(a.is_series ? NAN : a.value);
  in.title = gbk_to_utf8(th::say(msg::kChartTitle, o.export_name.c_str(), o.arg_text.c_str(), o.code.c_str(), o.period));
  in.status = gbk_to_utf8(th::say(ran.returned < 0 ? msg::kChartRefused : msg::kChartReturned, ran.returned));
  in.intraday = c.table.intraday;
  in = last_bars(in, o.tail);
  if (!write_whole(c.plot_path, plot_svg(in, plot_style(o.export_name), o.export_name))) return false;
  out(th::say(msg::kChart, c.plot_path.c_str()));
  return true;
}

bool file_exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Why the export refused, by its own rule for this call, when the rule
// tells: "" otherwise. Runs in the host folder, after the call.
std::string own_rule_reason(const Checked& c, th::Call& call) {
  const Options& o = c.o;
  const std::string& e = o.export_name;
  const int n = call.count(), given = static_cast<int>(o.args.size());
  const bool series = given > 0 && o.args[0].is_series;
  if (e == "Tline" || e == "TlineAll" || e == "TlineNear" || e == "TlineLow") {
    if (o.period == 2 && e != "TlineLow") return th::text(msg::kNoTicks);
    if (given >= 1 && !series) return th::text(msg::kNeedsSeries);
    if (given < 2) return "";
    const int w = std::max(e == "Tline" ? 2 : 5, static_cast<int>(o.args[1].value));
    if (n < 2 * w) return th::say(msg::kNeedsBarsFor2W, 2 * w, w, n);
    if (e == "TlineLow") return th::text(msg::kNoTroughMarked);
    return "";
  }
  if (e == "readdata" && given >= 2) {
    char path[vx::kPathCap];
    if (vx::make_selfdata_fn(path, static_cast<long long>(o.args[1].value), o.code.c_str(), o.is_index) !=
        vx::SelfDataPath::kBuilt)
      return "";
    if (!file_exists(path)) return th::say(msg::kDataFileMissing, path);
    if (o.period >= 1 && o.period <= 7) return th::text(msg::kNothingToCopy);
    return "";
  }
  if (e == "almtime" && o.period == 1) return th::text(msg::kNoAlertOnBars);
  if (e == "readfile" && given >= 1) {
    const Arg& number = series ? (given >= 2 ? o.args[1] : o.args[0]) : o.args[0];
    if (series && given < 2) return "";
    char path[vx::kPathCap];
    if (!vx::data_file_path(path, static_cast<long long>(number.value))) return "";
    return th::say(msg::kFloatFileMissing, path);
  }
  return "";
}

// The log entries the call wrote; for a refusal, on standard error with
// its reason: the entries, else the export's own rule for the call, else
// what may have been missing.
int show_outcome(const Checked& c, th::Call& call, const Ran& ran) {
  const Options& o = c.o;
  if (ran.returned != -1) {
    if (!ran.log.empty()) out(th::text(msg::kLogHead) + ran.log + "\n");
    return 0;
  }
  std::string why = th::say(msg::kRefused, o.export_name.c_str());
  const th::ExportForm* form = th::find_export(o.export_name);
  int needs = form->required, given = static_cast<int>(o.args.size());
  std::string own;
  if (!ran.log.empty()) {
    why += std::string(th::text(msg::kRefusedLog)) + ran.log;
  } else if (given < needs) {
    why += th::text(msg::kRefusedNoLog) + th::say(msg::kTooFewArgs, needs, given, th::form_text(*form));
  } else if (!(own = own_rule_reason(c, call)).empty()) {
    why += th::text(msg::kRefusedNoLog) + own;
  } else {
    why += th::text(msg::kRefusedNoLog);
    if (*form->periods) why += th::say(msg::kRefusedPeriods, th::periods_text(*form), o.period);
    why += th::text(msg::kRefusedHint);
  }
  err("vxhost: " + why + "\n");
  return kExitRefused;
}

}  // namespace

int run_call(const std::vector<std::string>& args) {
  Checked c;
  int exit_code;
  if (!check_call(args, &c, &exit_code)) return exit_code;
  th::Call call(c.table.bars);
  Ran ran;
  std::string error;
  if (!run_export(c, &call, &ran, &error)) return refuse(error);
  show_bars(c, call, ran);
  if (!c.plot_path.empty() && !write_chart(c, call, ran))
    return refuse(th::say(msg::kCannotWriteChart, c.o.plot_path.c_str()));
  return show_outcome(c, call, ran);
}

}  // namespace cli
