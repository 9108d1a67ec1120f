// The command-line host: loads VORNEX.dll or QUMAT.dll from its own folder
// (the host folder the libraries see), reads bars from a CSV file, calls one
// export the way the DZH host does and prints the return value, the bars
// with their result values and the log entries the call appended; with
// --plot it also draws the call as an SVG chart. `vxhost dump FILE` prints
// one of the libraries' or the host's files instead.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli/dump.h"
#include "cli/options.h"
#include "cli/timefmt.h"
#include "cli/plot.h"
#include "testhost/bars_csv.h"
#include "testhost/call.h"
#include "testhost/plugin.h"

namespace {

// GBK text (the libraries' code page) as UTF-8 for the terminal.
std::string gbk_to_utf8(const std::string& s) {
  if (s.empty()) return s;
  int wn = MultiByteToWideChar(936, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(wn, L'\0');
  MultiByteToWideChar(936, 0, s.data(), static_cast<int>(s.size()), &w[0], wn);
  int un = WideCharToMultiByte(CP_UTF8, 0, w.data(), wn, nullptr, 0, nullptr, nullptr);
  std::string u(un, '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), wn, &u[0], un, nullptr, nullptr);
  return u;
}

void out(const std::string& utf8) { std::fwrite(utf8.data(), 1, utf8.size(), stdout); }

long file_size(const char* path) {
  WIN32_FILE_ATTRIBUTE_DATA a;
  if (!GetFileAttributesExA(path, GetFileExInfoStandard, &a)) return 0;
  return static_cast<long>(a.nFileSizeLow);
}

std::string read_from(const char* path, long offset) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return "";
  std::fseek(f, offset, SEEK_SET);
  std::string s;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  std::fclose(f);
  return s;
}


std::string fmt(float v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return buf;
}

bool read_whole(const char* path, std::string* out) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out->append(buf, n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

// vxhost dump FILE [--kind KIND] [--csv] [--code CODE]
int run_dump(int argc, char** argv) {
  std::string path, kind_name;
  cli::DumpOptions o;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    if ((a == "--kind" || a == "--code") && i + 1 < argc) {
      (a == "--kind" ? kind_name : o.code) = argv[++i];
    } else if (a == "--csv") {
      o.csv = true;
    } else if (a == "-h" || a == "--help") {
      std::fputs(cli::usage(), stdout);
      return 0;
    } else if (!a.empty() && a[0] == '-') {
      std::fprintf(stderr, "vxhost dump: unknown option %s\n%s", a.c_str(), cli::usage());
      return 2;
    } else if (path.empty()) {
      path = a;
    } else {
      std::fprintf(stderr, "vxhost dump: one file at a time\n");
      return 2;
    }
  }
  if (path.empty()) {
    std::fprintf(stderr, "vxhost dump: no file named\n%s", cli::usage());
    return 2;
  }
  cli::DumpKind kind = cli::guess_dump_kind(path);
  if (!kind_name.empty() && !cli::parse_dump_kind(kind_name, path, &kind)) {
    std::fprintf(stderr, "vxhost dump: unknown kind '%s' (one of: %s)\n", kind_name.c_str(),
                 cli::dump_kind_names());
    return 2;
  }
  if (kind == cli::DumpKind::kUnknown) {
    std::fprintf(stderr, "vxhost dump: cannot tell the kind of %s from its name; give --kind (%s)\n",
                 path.c_str(), cli::dump_kind_names());
    return 2;
  }
  std::string bytes;
  if (!read_whole(path.c_str(), &bytes)) {
    std::fprintf(stderr, "vxhost dump: cannot read %s\n", path.c_str());
    return 2;
  }
  cli::DumpResult r = cli::dump_bytes(bytes, kind, o);
  out(gbk_to_utf8(r.text));
  if (r.damaged_at >= 0) {
    std::string line = "文件损坏：从第 " + std::to_string(r.damaged_at) + " 字节起无法解读：" +
                       r.reason + "\n";
    std::string u = gbk_to_utf8(line);
    std::fwrite(u.data(), 1, u.size(), o.csv ? stderr : stdout);
    return 3;
  }
  return 0;
}

bool write_whole(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "dump") == 0) return run_dump(argc, argv);
  cli::Options o;
  std::string error;
  if (!cli::parse_options(argc, argv, &o, &error)) {
    std::fprintf(stderr, "vxhost: %s\n%s", error.c_str(), cli::usage());
    return 2;
  }
  if (o.help) {
    std::fputs(cli::usage(), stdout);
    return 0;
  }
  std::string decorated = th::decorated_name(o.export_name);
  if (decorated.empty()) {
    std::fprintf(stderr, "vxhost: unknown export '%s'\n", o.export_name.c_str());
    return 2;
  }
  th::BarTable table;
  if (!th::load_bars_csv(o.bars_path, &table, &error)) {
    std::fprintf(stderr, "vxhost: %s\n", error.c_str());
    return 2;
  }
  std::string dll_path = th::exe_folder() + (o.export_name == "SORTING" ? "QUMAT.dll" : "VORNEX.dll");
  th::Plugin dll(dll_path);
  if (!dll.loaded()) {
    std::fprintf(stderr, "vxhost: cannot load %s\n", dll_path.c_str());
    return 2;
  }
  th::ExportFn fn = dll.fn(decorated.c_str());
  if (!fn) {
    std::fprintf(stderr, "vxhost: %s has no export %s\n", dll_path.c_str(), decorated.c_str());
    return 2;
  }

  th::Call call(table.bars);
  call.code(o.code, o.is_index).period(o.period);
  const char* slot_names[4] = {"argument 1", "argument 2", "argument 3", "argument 4"};
  for (size_t i = 0; i < o.args.size(); ++i) {
    const cli::Arg& a = o.args[i];
    if (a.is_series && i > 0) {
      std::fprintf(stderr, "vxhost: %s must be a number, not the series '%s'\n", slot_names[i],
                   a.column.c_str());
      return 2;
    }
    if (a.is_series) {
      std::vector<float> v;
      if (!th::column_by_name(table, a.column, &v)) {
        std::fprintf(stderr, "vxhost: no column '%s' in %s\n", a.column.c_str(), o.bars_path.c_str());
        return 2;
      }
      call.series(v, o.start < 0 ? 0 : o.start);
    } else if (i == 0) {
      call.number(a.value, o.start < 0 ? -1 : o.start);
    } else if (i == 1) {
      call.arg2(a.value);
    } else if (i == 2) {
      call.arg3(a.value);
    } else {
      call.arg4(a.value);
    }
  }

  long log_before = file_size("VORNEX.log");
  int ret = fn(call.record());
  std::string appended = read_from("VORNEX.log", log_before);

  std::printf("%s(%s) on %s, period %d, %d bars\nreturn %d\n", o.export_name.c_str(),
              o.arg_text.c_str(), o.code.c_str(), o.period, call.count(), ret);
  if (!o.quiet_bars) {
    std::printf("%6s  %-19s %12s %12s\n", "bar", "time", "close", "result");
    int first = o.tail > 0 && o.tail < call.count() ? call.count() - o.tail : 0;
    for (int i = first; i < call.count(); ++i) {
      float r = call.result()[i];
      std::string shown = r == th::kUntouched ? "-" : fmt(r);
      std::printf("%6d  %-19s %12s %12s\n", i, cli::civil_text(table.bars[i].time, table.intraday).c_str(),
                  fmt(table.bars[i].close).c_str(), shown.c_str());
    }
  }
  if (!o.plot_path.empty()) {
    cli::PlotInput in;
    in.bars = table.bars;
    in.result = call.result();
    in.untouched = th::kUntouched;
    in.returned = ret;
    if (!o.args.empty() && o.args[0].is_series) th::column_by_name(table, o.args[0].column, &in.series);
    in.title = o.export_name + "(" + o.arg_text + ") on " + o.code + ", period " +
               std::to_string(o.period);
    in.intraday = table.intraday;
    if (!write_whole(o.plot_path, cli::plot_svg(in, cli::marks_pivots(o.export_name)))) {
      std::fprintf(stderr, "vxhost: cannot write %s\n", o.plot_path.c_str());
      return 2;
    }
    std::printf("chart: %s\n", o.plot_path.c_str());
  }
  if (!appended.empty()) {
    std::printf("log:");
    std::string text;
    for (char c : appended)
      if (c != '\r') text += c;
    out(gbk_to_utf8(text));
    std::printf("\n");
  }
  return 0;
}
