// Command-line options of vxhost.
#pragma once

#include <string>
#include <vector>

namespace cli {

struct Arg {
  bool is_series = false;
  std::string column;  // for a series: a bar column or a CSV column
  float value = 0;     // for a number
};

struct Options {
  bool help = false;
  std::string export_name;
  std::string bars_path;
  std::string code = "600000";
  bool is_index = false;
  int period = 8;
  int start = -1;  // first valid index of a series argument 1 (default 0)
  int tail = 0;    // show only the last N bars
  bool quiet_bars = false;
  std::string plot_path;  // --plot FILE.svg: the chart of the call
  std::vector<Arg> args;
  std::string arg_text;
};

bool parse_options(int argc, char** argv, Options* o, std::string* error);
const char* usage();

}  // namespace cli
