// vxhost EXPORT: one export called the way the DZH host calls it.
#include <windows.h>

#include <cmath>
#include <cstdio>

#include "cli/commands.h"
#include "cli/console.h"
#include "cli/host_side.h"
#include "cli/import_text.h"
#include "cli/options.h"
#include "cli/plot.h"
#include "frame/file_dump.h"
#include "host/bars_csv.h"
#include "host/call.h"
#include "host/csv_text.h"
#include "host/plugin.h"

namespace cli {
namespace {

int refuse(const std::string& why) {
  err("vxhost: " + why + "\n");
  return 2;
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

std::string number_text(float v) { return vx::dump_fmt("%.6g", v); }

bool write_whole(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int run_call(const std::vector<std::string>& args) {
  Options o;
  std::string error;
  if (!parse_options(args, &o, &error)) return refuse(error + " (vxhost --help explains every option)");
  if (o.help) {
    out(usage());
    return 0;
  }
  std::string decorated = th::decorated_name(o.export_name);
  if (decorated.empty()) {
    std::string nearest = th::nearest_export(o.export_name);
    return refuse("unknown export '" + o.export_name + "'" + (nearest.empty() ? "" : "; did you mean '" + nearest + "'?") +
                  " (vxhost list shows them all)");
  }
  std::string text;
  if (!read_user_text(o.bars_path, &text, &error)) return refuse(error);
  th::BarTable table;
  bool parsed = th::parse_bars_csv(text, o.bars_path, o.sort, &table, &error);
  for (const std::string& n : table.notes) err(n + "\n");
  if (!parsed || !check_against_bars(o, table, &error)) return refuse(error);
  std::vector<float> series;
  if (!o.args.empty() && o.args[0].is_series && !th::column_values(table, o.args[0].column, &series, &error))
    return refuse(error);
  std::string plot_path;
  if (!o.plot_path.empty()) {
    if (!parent_folder_exists(o.plot_path))
      return refuse("--plot " + o.plot_path + ": its folder does not exist");
    plot_path = full_path(o.plot_path);
  }
  if (!enter_host_folder(&error)) return refuse(error);

  std::string dll_path = plugin_folder() + (o.export_name == "SORTING" ? "QUMAT.dll" : "VORNEX.dll");
  th::Plugin dll(dll_path);
  if (!dll.loaded()) return refuse("cannot load " + dll_path);
  th::ExportFn fn = dll.fn(decorated.c_str());
  if (!fn) return refuse(dll_path + " has no export " + decorated);

  th::Call call(table.bars);
  call.code(o.code, o.is_index).period(o.period);
  for (size_t i = 0; i < o.args.size(); ++i) {
    const Arg& a = o.args[i];
    if (a.is_series)
      call.series(series, o.start < 0 ? 0 : o.start);
    else if (i == 0)
      call.number(a.value, o.start);
    else if (i == 1)
      call.arg2(a.value);
    else if (i == 2)
      call.arg3(a.value);
    else
      call.arg4(a.value);
  }

  long log_before = file_size("VORNEX.log");
  int ret = fn(call.record());
  std::string appended = read_from("VORNEX.log", log_before);

  out(o.export_name + "(" + o.arg_text + ") on " + o.code + ", period " + std::to_string(o.period) + ", " +
      std::to_string(call.count()) + " bars\nreturn " + std::to_string(ret) + "\n");
  if (!o.quiet_bars) {
    std::string rows = vx::dump_fmt("%6s  %-19s %12s %12s\n", "bar", "time", "close", "result");
    int first = o.tail > 0 && o.tail < call.count() ? call.count() - o.tail : 0;
    for (int i = first; i < call.count(); ++i) {
      float r = call.result()[i];
      rows += vx::dump_fmt("%6d  %-19s %12s %12s\n", i, vx::civil_text(table.bars[i].time, table.intraday).c_str(),
                           number_text(table.bars[i].close).c_str(),
                           r == th::kUntouched ? "-" : number_text(r).c_str());
    }
    out(rows);
  }
  if (!plot_path.empty()) {
    PlotInput in;
    in.bars = table.bars;
    in.result = call.result();
    in.untouched = th::kUntouched;
    in.returned = ret;
    in.series = series;
    for (const Arg& a : o.args) in.args.push_back(a.is_series ? NAN : a.value);
    in.title = gbk_to_utf8(o.export_name + "(" + o.arg_text + ") on " + o.code + ", period " +
                           std::to_string(o.period));
    in.intraday = table.intraday;
    if (!write_whole(plot_path, plot_svg(in, plot_style(o.export_name), o.export_name)))
      return refuse("cannot write " + o.plot_path);
    out("chart: " + plot_path + "\n");
  }
  if (!appended.empty()) {
    std::string shown;
    for (char c : appended)
      if (c != '\r') shown += c;
    out("log:" + shown + "\n");
  }
  return 0;
}

}  // namespace cli
