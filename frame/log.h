// The log: one entry appended to VORNEX.log in the current folder per call
// of a writer. Each entry starts with a line break and a local time stamp
// "yy-mm-dd hh:mm:ss", then " -> " and the texts. The file is opened in
// append text mode for every entry and closed again; when it cannot be
// opened the entry is lost and the caller carries on. Entries of any length
// are written whole.
#pragma once

#include <cstdint>

namespace vx {

void log_text(const char* text);
// text, a blank, n in decimal
void log_text_int(const char* text, long long n);
// first, a blank, second
void log_text2(const char* first, const char* second);
// the three texts, each after the first preceded by a blank
void log_text3(const char* first, const char* second, const char* third);
// " ->" (no blank), text, then t in local time as yyyy-mm-dd hh:mm:ss
void log_text_time(const char* text, int64_t t);

}  // namespace vx
