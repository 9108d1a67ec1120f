// The log: one entry appended to VORNEX.log in the current folder per call
// of a writer. Each entry starts with a line break and a time stamp
// "yy-mm-dd hh:mm:ss" of the moment it is written, on the machine's local
// clock, then " -> " and the texts. The file is opened in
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
// " ->" (no blank), text, then at once the calendar fields of a bar time
// (the exchange's clock, frame/exchange_time.h) as yyyy-mm-dd hh:mm:ss,
// whatever the machine's zone: a 10:05 bar reads 10:05:00. A true moment
// is handed over as bar_time_of_moment of it.
void log_text_time(const char* text, int64_t bar_time);

}  // namespace vx
