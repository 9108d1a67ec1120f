// The command line of an export call: vxhost EXPORT --bars FILE.csv
// [options] [ARG1..ARG4]. Every option is checked here, before any bar is
// read or any export runs; what depends on the bars (--start) is checked
// by check_against_bars once they are read.
#pragma once

#include <string>
#include <vector>

#include "host/bars_csv.h"

namespace cli {

struct Arg {
  bool is_series = false;
  std::string column;  // for a series: a column of the bar file, by name
  float value = 0;     // for a number
};

struct Options {
  bool help = false;
  std::string export_name;
  std::string bars_path;
  bool sort = false;        // sort bar rows that are out of time order
  bool skip_empty = false;  // leave out bar rows with empty prices
  std::string code;         // --code as given
  bool code_given = false;
  bool is_index = false;
  int period = 0;           // --period; 0 when not given (the bars' times tell)
  int start = -1;  // first valid index of argument 1; -1 when not given
  int tail = 0;    // show only the last N bars (0: all)
  bool quiet_bars = false;
  std::string plot_path;  // --plot FILE.svg: the chart of the call
  std::vector<Arg> args;
  std::string arg_text;
};

// The value of the option args[*i]: the next word, unless there is none
// or it is another option (begins with "--"). True with *i moved onto the
// value; false with *i unchanged.
bool option_value(const std::vector<std::string>& args, size_t* i, std::string* value);

// False, with a message, for an unknown option (the nearest known one
// suggested), an option without its value, a value out of range (--period
// outside 1..10, a negative --tail or --start), a chart whose name does not
// end in .svg, a fifth argument or a missing export. A missing bar file is
// the caller's to refuse, once the export's name is known good. args are
// the words after "vxhost".
bool parse_options(const std::vector<std::string>& args, Options* o, std::string* error);

// False, with a message, when --start lies outside the bars.
bool check_against_bars(const Options& o, const th::BarTable& table, std::string* error);

// The options of an export call, vxhost's own among them.
const std::vector<std::string>& call_option_names();

// The text of vxhost --help, in the language of the messages.
const char* usage();

}  // namespace cli
