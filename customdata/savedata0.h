// savedata0: stores one value for one day in a named custom data set. Also
// an export (?savedata0@@YGHPADJ0M@Z); the alert-window reader calls it
// directly.
#pragma once

#include "frame/callinfo.h"

#if defined(_WIN32)
extern "C" int __stdcall savedata0(char* folder, long time, char* code, float value);
#else
extern "C" int savedata0(char* folder, long time, char* code, float value);
#endif
