// Every text the command-line host says to its user, in Chinese and in
// English, each written once in the table below. Our users read Chinese:
// Chinese is the default, English is chosen with --lang en or
// VXHOST_LANG=en. The texts are GBK at run time (the source is compiled
// with the GBK execution character set), like every other text vxhost
// handles; the console layer converts them for the screen or a file.
#pragma once

#include <string>

namespace th {

enum class Lang { kChinese, kEnglish };

// The language of every message from now on (the whole process: vxhost
// chooses it once, from its command line and environment, before it says
// anything).
void set_lang(Lang lang);
Lang lang();

// The language VXHOST_LANG names: "en" (any case) is English, anything
// else or nothing Chinese.
Lang lang_from_environment();

// One message: its text in each language. A text may be a printf format
// (%s for texts, %d for numbers); say() fills it.
struct Msg {
  const char* zh;
  const char* en;
};

// The message's text in the current language.
const char* text(const Msg& m);

// The message's text as a printf format filled with the arguments (texts
// as const char*, GBK).
std::string say(const Msg& m, ...);

// The table. Each area keeps its messages together, in the order its code
// uses them.
namespace msg {

// ---- the command line, export calls and charts ----

// ---- bar files and imports ----

}  // namespace msg
}  // namespace th
