// The path builders every subsystem finds its files with, and the market
// rule for codes. They build on the settings (settings.h) and the host
// folder (host_files.h).
//
// Every builder writes a zero-terminated path into a caller's buffer of
// kPathCap bytes and returns false, with the buffer empty, when the path
// cannot be built whole (it would pass 259 characters, or the host folder
// cannot be had) or its root names a file (Settings::read_folder). Callers
// report that as the failure to open the file. A root configured without
// its final backslash still names its folder: the backslash is added. Each
// builder reads all its keys from one snapshot of the settings.
#pragma once

#include <string>

#include "frame/host_files.h"
#include "frame/text.h"

namespace vx {

class Settings;

// BLOCK_PATH + "userdata\block\" + [板块名] value for the number (default
// "自选股" + n) + ".BLK".
bool block_path_by_number(char* buf, long long n);

// BLOCK_PATH + "userdata\block\" + [板块名] value for the name (default the
// name itself) + ".BLK". The name is not checked here; callers that take
// names from outside check them with is_plain_name first.
bool block_path_by_name(char* buf, const char* name);

// What make_selfdata_fn built.
enum class SelfDataPath {
  kBuilt,          // the data file's path
  kTooLong,        // nothing: the path cannot be built whole (buffer empty)
  kFolderNotMade,  // the data set folder alone: it could not be made for
                   // want of its parent folder
};

// PATH + "userdata\SelfData\" + [自定义数据名] value for n (default "DATA" + n)
// + "\" + market prefix (full form) + code + ".dat". The data set folder is
// created when missing (one level). When it cannot be created because its
// parent is missing, "make_selfdata_fn 建目录路径错误" and the folder are
// logged and the buffer holds the folder path alone (kFolderNotMade), so an
// export's open of it fails and the export reports its own failure.
SelfDataPath make_selfdata_fn(char* buf, long long n, const char* code, bool is_index);

// make_selfdata_fn in two steps, both from one reading of the settings s,
// for a reader that first asks for a kept copy of the data file (a file
// that is there needs no folder made): selfdata_fn_path builds the path
// make_selfdata_fn builds without making the folder (kBuilt or kTooLong);
// make_selfdata_fn with s then does all make_selfdata_fn does.
SelfDataPath selfdata_fn_path(char* buf, const Settings& s, long long n, const char* code, bool is_index);
SelfDataPath make_selfdata_fn(char* buf, const Settings& s, long long n, const char* code, bool is_index);

// The same with the data set folder given by name.
SelfDataPath make_selfdata_fn_by_name(char* buf, const char* folder, const char* code, bool is_index);

// DATA_PATH + [文件名] value for n (default n + ".dat"); no separator added.
bool data_file_path(char* buf, long long n);

// INV_PATH + "USERDATA\SELF\" + [投资账户] value for n (default "账户" + n +
// ".inv").
bool account_file_path(char* buf, long long n);

enum class PrefixForm {
  kFull,      // custom data files, MetaTrader 4: SH, SZ, HK or B$
  kBlock,     // block entries, alert records: SH, SZ or HK
  kExchange,  // stock information files, quote database: SH or SZ
};

// The market prefix of a code: "SH", "SZ", "HK" or "B$".
const char* market_prefix(const char* code, bool is_index, PrefixForm form);

// The market prefix joined to the code, one function for each form of the
// rule: full (custom data and history files: SH600000, B$900901, HK00700),
// block (block entries and alert records: SH600000, HK00700) and exchange
// (stock information files and the quote database: SZ000001, SH600000).
std::string full_form_code(const char* code, bool is_index);
std::string block_form_code(const char* code);
std::string exchange_form_code(const char* code);

// The state file FB carries its running total in: custom data folder
// "VORNEX_FB", as make_selfdata_fn_by_name builds it.
bool fb_state_path(char* buf, const char* code, bool is_index);

// A MetaTrader 4 history folder (with its backslash) + symbol + the period
// in minutes + ".HST". False, with the buffer empty, when the symbol is not
// a plain file name (it comes from the host's code) or the path does not
// fit.
bool history_file_path(char* buf, const char* folder, const char* symbol, int minutes);

// The TDX trading client's folder (with its backslash) + "connect.cfg".
bool client_config_path(char* buf, const char* folder);

}  // namespace vx
