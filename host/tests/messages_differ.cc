// Must not compile: the Chinese text of this message leaves out the field
// the English one takes (host/CMakeLists.txt runs the compiler on it and
// expects the message tables' refusal).
#include "host/messages.h"

inline constexpr th::Msg kDiffer{"值是空格子", "the value '%s' is an empty cell"};
