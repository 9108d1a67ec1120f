// The two texts of a message take the same printf fields in the same
// order, so say() fills either language with the same arguments: the rule
// every message of the tables is held to when it is compiled.
#include <gtest/gtest.h>

#include "host/messages.h"

namespace {

TEST(MessageFields, BothLanguagesMustTakeTheSameArgumentsInTheSameOrder) {
  struct Case {
    const char* zh;
    const char* en;
    bool same;
  } cases[] = {
      {"", "", true},
      {"返回 %d\n", "return %d\n", true},
      {"%s：读文件出错", "%s: cannot read the file", true},
      {"%6s  %-19s %12s", "%s %s %s", true},        // widths and flags may differ
      {"%.2f 元", "%f yuan", true},
      {"100%% 完成 %s", "%s done", true},            // %% takes no argument
      {"值是空格子", "the value '%s' is an empty cell", false},  // a field one language leaves out
      {"%s 列", "column", false},
      {"第 %d 行的 %s", "%s at line %d", false},      // the same fields in another order
      {"%d 条", "%ld records", false},               // another length
      {"%lld", "%ld", false},
      {"%*d", "%d", false},                          // a width taken from the arguments
      {"%s", "%d", false},
      {"%s %s", "%s", false},
      {"%", "%", false},                             // unterminated
  };
  for (const Case& c : cases) {
    EXPECT_EQ(th::same_fields(c.zh, c.en), c.same) << c.zh << " | " << c.en;
    EXPECT_EQ(th::same_fields(c.en, c.zh), c.same) << c.en << " | " << c.zh;
  }
}

}  // namespace
