// Where vxhost's texts go. Every text handed in is GBK: the code page of
// the libraries' files and log, of the command line and of the paths the
// system gives. A console shows it through the wide console API, so
// Chinese reads right whatever the console's code page; output redirected
// to a file or a pipe is UTF-8 (or GBK when asked), with CR LF line ends.
#pragma once

#include <string>

namespace cli {

enum class Encoding { kUtf8, kGbk };

// How redirected output is written; UTF-8 unless set.
void set_output_encoding(Encoding e);

// Writes to standard output or standard error.
void out(const std::string& gbk);
void err(const std::string& gbk);

// A refusal: says "vxhost COMMAND: why" on standard error and returns code,
// the exit code for it. The first form is for the call of an export and
// vxhost's own options ("vxhost: why", exit code 2).
int refuse(const std::string& why);
int refuse(const std::string& command, const std::string& why, int code = 2);

// Conversions between the code page of the libraries (GBK) and UTF-8.
// Characters that GBK lacks become '?'.
std::string gbk_to_utf8(const std::string& gbk);
std::string utf8_to_gbk(const std::string& utf8);

// The text of a file the user gave, as GBK: a UTF-8 file (one that holds
// UTF-8 characters beyond ASCII, or starts with its byte order mark) is
// converted, anything else taken as GBK.
std::string as_gbk(const std::string& file_text);

}  // namespace cli
