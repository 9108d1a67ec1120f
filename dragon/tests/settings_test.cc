// Telling a QUMAT.ini saved as UTF-8 from one saved in the host's code page.
#include <gtest/gtest.h>

#include <string>

#include "dragon/settings.h"

namespace qm {
namespace {

TEST(Settings, AFileSavedAsUtf8IsToldFromOneInTheHostsCodePage) {
  // Plain literals are GBK in this build; u8 literals are UTF-8.
  struct Case {
    std::string text;
    bool utf8;
  } cases[] = {
      {"[接口]\r\ndata_interface_host=h\r\n", false},
      {"; 说明\r\n[接口]\r\n", false},
      {"", false},
      {"data_interface_host=h\n", false},
      {"\xEF\xBB\xBF[接口]\r\ndata_interface_host=h\r\n", true},  // the mark before GBK text
      {"\xEF\xBB\xBF", true},
      {u8"[接口]\r\ndata_interface_host=h\r\n", true},
      {u8"; 龙虎榜\n\n  [ 接口 ]  \ndata_interface_host=h", true},
      {u8"[接口", false},                                // no section line
      {u8"x=[接口]\n", false},                           // not a section line
      {u8"[其他]\n", false},                             // another section's name
      {"\xEF\xBB", false},
  };
  for (const Case& c : cases) EXPECT_EQ(saved_as_utf8(c.text), c.utf8) << c.text;
}

TEST(Settings, TheNoteNamesTheFileAndTheEncodingToSaveIn) {
  std::string note = utf8_settings_note("D:\\host\\QUMAT.ini");
  EXPECT_EQ(note.rfind("QUMAT: D:\\host\\QUMAT.ini ", 0), 0u) << note;
  EXPECT_NE(note.find("UTF-8"), std::string::npos);
  EXPECT_NE(note.find("ANSI（GBK）"), std::string::npos);
}

}  // namespace
}  // namespace qm
