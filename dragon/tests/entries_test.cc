// entry_list's answers by mode, agreeing with a walk over the texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dragon/entries.h"

namespace qm {
namespace {

TEST(EntryList, AnswersByModeFirstMatchAndWordCounts) {
  std::vector<std::string> texts = {
      "600000 1234.57 41.18", "600000 9 9",     // a duplicate: the first answers
      "000001 0.5 ",                             // no rate: two words
      "000001 7 33",                             // a later entry answers mode 3
      "sh600010 1 1",  "abc123 2 2", " 5 5",     // an empty code
  };
  EntryList list;
  for (const auto& t : texts) list.append(t);
  struct Case {
    const char* code;
    int mode;
    double want;
  } cases[] = {
      {"600000", 1, 1},     {"600000", 2, 1234.57}, {"600000", 3, 41.18},
      {"000001", 1, 1},     {"000001", 2, 0.5},     {"000001", 3, 33},
      {"600000", 0, 0},     {"600000", 4, 0},       {"600000", -1, 0},
      {"600010", 1, 0},     {"SH600010", 1, 0},     {"sh600010", 1, 1},
      {"ABC123", 1, 0},     {"abc123", 2, 2},       {"60000", 1, 0},
      {"6000000", 1, 0},    {"", 2, 5},             {"999999", 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(list.answer(c.code, c.mode), c.want) << c.code << " " << c.mode;
    EXPECT_DOUBLE_EQ(answer_by_walk(texts, c.code, c.mode), c.want) << c.code << " " << c.mode;
  }
  EXPECT_EQ(list.size(), texts.size());
  EXPECT_EQ(list.at(2), "000001 0.5 ");
}

}  // namespace
}  // namespace qm
