// The fixture of the window tests: an empty host folder with the block and
// custom data folders, VORNEX.dll loaded afresh for each test (so its
// process-wide values start empty), and every window the test made
// destroyed after it; with readers of the files get_alarm_data writes.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "automation/tests/window_play.h"
#include "host/call.h"
#include "host/testing/test_folder.h"
#include "host/plugin.h"

namespace play {

class WindowTest : public th::HostTest {
 protected:
  void SetUp() override {
    th::HostTest::SetUp();
    th::make_dirs("userdata\\block");
    th::make_dirs("userdata\\SelfData");
  }
  void TearDown() override { destroy_all(); }

  // Calls an export for a security on two day bars, with arguments 1 and 2
  // both 1 (TDXTrade requires both; AlarmOnOff then clicks "启动预警").
  int call(const char* name, const std::string& code) {
    th::Call c(th::daily_bars(th::utc(2024, 1, 2), {10, 11}));
    c.code(code).number(1).arg2(1);
    return dll.call(name, c.record());
  }

  // The entry codes of a block, in order.
  static std::vector<std::string> block(const std::string& name) {
    std::vector<std::string> out;
    auto bytes = th::read_file("userdata\\block\\" + name + ".BLK");
    if (!bytes) return out;
    for (size_t at = 4; at + 12 <= bytes->size(); at += 12)
      out.push_back(std::string(bytes->c_str() + at, strnlen(bytes->c_str() + at, 8)));
    return out;
  }

  struct Record {
    int32_t day;
    float value;
  };
  static std::vector<Record> series(const std::string& folder, const std::string& file) {
    std::vector<Record> out;
    auto bytes = th::read_file("userdata\\SelfData\\" + folder + "\\" + file + ".dat");
    if (!bytes) return out;
    for (size_t at = 0; at + 8 <= bytes->size(); at += 8) {
      Record r;
      std::memcpy(&r, bytes->data() + at, 8);
      out.push_back(r);
    }
    return out;
  }

  // How many entries of VORNEX.log read exactly text.
  static size_t logged(const std::string& text) {
    auto e = th::log_entries();
    return static_cast<size_t>(std::count(e.begin(), e.end(), text));
  }

  // The path of this test program: a second copy of the host program.
  static std::string own_exe() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    return std::string(path, n < MAX_PATH ? n : 0);
  }

  th::Plugin dll{th::vornex_path()};
};

}  // namespace play
