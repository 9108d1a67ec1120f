// VORNEX.ini through VORNEX.dll's export table: edits seen at the next call
// while the file is kept in memory between them, threads that never see a
// mix of two versions, configured folders without their final backslash,
// and a file saved as UTF-8.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host/call.h"
#include "host/testing/test_folder.h"
#include "host/plugin.h"

namespace {

using th::Call;

const char kUtf8Line[] = "设置文件须存为 GBK (ANSI) 编码, 现为 UTF-8:";

// File times of the host folder's files.
FILETIME written(const std::string& rel) {
  WIN32_FILE_ATTRIBUTE_DATA a{};
  EXPECT_TRUE(GetFileAttributesExA(th::host_path(rel).c_str(), GetFileExInfoStandard, &a)) << rel;
  return a.ftLastWriteTime;
}

void set_written(const std::string& rel, FILETIME t) {
  HANDLE h = CreateFileA(th::host_path(rel).c_str(), FILE_WRITE_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << rel;
  EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &t));
  CloseHandle(h);
}

FILETIME seconds_ago(int s) {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER u{{now.dwLowDateTime, now.dwHighDateTime}};
  u.QuadPart -= static_cast<ULONGLONG>(s) * 10000000;
  return FILETIME{u.LowPart, u.HighPart};
}

// VORNEX.ini written `age` seconds ago: long enough before the call for its
// snapshot to be trusted, so only the attribute check can see an edit.
void write_old_ini(const std::string& text, int age) {
  th::write_ini(text);
  set_written("VORNEX.ini", seconds_ago(age));
}

// A data file that readfile tells apart by its number of floats.
void write_marker(const std::string& rel, int floats) {
  std::string bytes;
  for (int i = 0; i < floats; ++i) bytes += th::bytes_of(1.0f);
  th::write_file(rel, bytes);
}

class SettingsFile : public th::HostTest {
 public:
  th::Plugin dll{th::vornex_path()};
  int call(const char* name, Call& c) { return dll.call(name, c.record()); }

  // The number of floats of the file readfile finds for file number 5, 0
  // when it finds none.
  int readfile5() {
    Call c(th::daily_bars(th::utc(2024, 1, 2), std::vector<float>(10, 10)));
    c.number(5);
    return call("_readfile@4", c) < 0 ? 0 : static_cast<int>(c.result()[9]);
  }

  int count_utf8_lines() {
    int n = 0;
    for (const auto& e : th::log_entries())
      if (e == std::string(kUtf8Line) + " " + th::host_path("VORNEX.ini")) ++n;
    return n;
  }
};

// ------------------------------------------------- edits and the check

TEST_F(SettingsFile, EachEditTakesEffectAtTheNextCall) {
  const std::string host = th::exe_folder();
  write_marker("5.dat", 1);
  write_marker("d1\\5.dat", 2);
  write_marker("d2\\5.dat", 3);
  write_marker("d2\\f.dat", 4);
  write_marker("f.dat", 5);
  write_marker("d1\\f.dat", 6);
  struct Step {
    const char* what;
    const char* ini;  // null: no file
    int found;
  } steps[] = {
      {"no file", nullptr, 1},
      {"file created", "[路径]\r\nDATA_PATH=@d1\\\r\n", 2},
      {"value of the same length", "[路径]\r\nDATA_PATH=@d2\\\r\n", 3},
      {"new section", "[路径]\r\nDATA_PATH=@d2\\\r\n[文件名]\r\n5=f.dat\r\n", 4},
      {"removed key", "[路径]\r\n[文件名]\r\n5=f.dat\r\n", 5},
      {"new key", "[路径]\r\nDATA_PATH=@d1\\\r\n[文件名]\r\n5=f.dat\r\n", 6},
      {"file removed", nullptr, 1},
  };
  int age = 100;
  for (const Step& s : steps) {
    if (s.ini) {
      std::string text = s.ini;
      for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, host);
      write_old_ini(text, age--);  // each version has a time of its own
    } else {
      th::remove_path("VORNEX.ini");
    }
    EXPECT_EQ(readfile5(), s.found) << s.what;
    EXPECT_EQ(readfile5(), s.found) << s.what << ", called again";
  }
}

// A rewrite of the same size at once after a call, with the time a coarse
// file clock would leave it (the time of the first write): the snapshot was
// taken too soon after that write to be trusted, so the next call sees the
// new content. Only a file that was old when read is kept on size and time.
TEST_F(SettingsFile, SameSizeRewriteAtOnceAfterACallIsSeen) {
  write_marker("a\\5.dat", 1);
  write_marker("b\\5.dat", 2);
  const std::string a = "[路径]\r\nDATA_PATH=" + th::exe_folder() + "a\\\r\n";
  const std::string b = "[路径]\r\nDATA_PATH=" + th::exe_folder() + "b\\\r\n";

  th::write_ini(a);
  FILETIME first = written("VORNEX.ini");
  EXPECT_EQ(readfile5(), 1);
  th::write_ini(b);
  set_written("VORNEX.ini", first);
  EXPECT_EQ(readfile5(), 2);
  th::write_ini(a);
  set_written("VORNEX.ini", first);
  EXPECT_EQ(readfile5(), 1);

  write_old_ini(b, 10);
  FILETIME old = written("VORNEX.ini");
  EXPECT_EQ(readfile5(), 2);
  th::write_ini(a);
  set_written("VORNEX.ini", old);
  EXPECT_EQ(readfile5(), 2) << "an old file of unchanged size and time is kept";
  set_written("VORNEX.ini", seconds_ago(5));
  EXPECT_EQ(readfile5(), 1);
}

// MT4_PATH is read into 100 bytes: a value of 99 bytes or more may have been
// cut, so it is refused, now as before, kept in memory or not.
TEST_F(SettingsFile, AValueThatDoesNotFitIsRefused) {
  const std::string host = th::exe_folder();
  if (host.size() > 80) GTEST_SKIP() << "host folder too long for this test";
  std::string folder98 = host + std::string(97 - host.size(), 'm') + "\\";
  ASSERT_EQ(folder98.size(), 98u);
  th::make_dirs(folder98.substr(host.size()));
  for (int age : {0, 10}) {
    th::clear_log();
    write_old_ini("[路径]\r\nMT4_PATH=" + folder98 + "\r\n", age);
    Call c(th::daily_bars(th::utc(2024, 1, 2), {10, 11}));
    EXPECT_EQ(call("_Save2Mt4@4", c), 0);
    EXPECT_TRUE(th::exists(folder98.substr(host.size()) + "SH6000001440.HST"));
    write_old_ini("[路径]\r\nMT4_PATH=" + folder98 + "x\r\n", age + 1);
    EXPECT_EQ(call("_Save2Mt4@4", c), -1);
    EXPECT_EQ(th::log_entries(), std::vector<std::string>{"Save2Mt4 写文件失败 SH6000001440.HST"})
        << "file age " << age;
  }
}

// Two threads call readfile while a third replaces VORNEX.ini, again and
// again, by one of two versions. A mixed reading (the root of one version,
// the file name of the other) names a file of its own.
TEST_F(SettingsFile, ThreadsNeverSeeAMixOfTwoVersions) {
  write_marker("a\\x.dat", 1);
  write_marker("b\\y.dat", 2);
  write_marker("a\\y.dat", 3);
  write_marker("b\\x.dat", 4);
  const std::string host = th::exe_folder();
  const std::string versions[2] = {
      "[路径]\r\nDATA_PATH=" + host + "a\\\r\n[文件名]\r\n5=x.dat\r\n",
      "[路径]\r\nDATA_PATH=" + host + "b\\\r\n[文件名]\r\n5=y.dat\r\n",
  };
  th::write_ini(versions[0]);
  std::atomic<bool> done{false};
  std::atomic<int> seen[5] = {};
  // A rename over a file fails while any handle to it is open, so readers
  // that reopen it without a pause could keep the writer out for good: each
  // reader pauses a moment after every call.
  auto reader = [&] {
    while (!done) {
      int k = readfile5();
      seen[k >= 0 && k <= 4 ? k : 0]++;
      Sleep(1);
    }
  };
  std::thread r1(reader), r2(reader);
  const std::string tmp = th::host_path("VORNEX.new"), ini = th::host_path("VORNEX.ini");
  int renamed = 0;
  for (int i = 1; i <= 150; ++i) {
    th::write_file("VORNEX.new", versions[i % 2]);
    for (int tries = 0; tries < 10000; ++tries) {  // about 10 s
      if (MoveFileExA(tmp.c_str(), ini.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        ++renamed;
        break;
      }
      Sleep(1);
    }
    Sleep(10);
  }
  done = true;
  r1.join();
  r2.join();
  EXPECT_EQ(renamed, 150) << "renames the readers kept out";
  EXPECT_EQ(seen[3] + seen[4], 0) << "mixed readings";
  EXPECT_EQ(seen[0], 0) << "calls that found no file";
  EXPECT_GT(seen[1], 0);
  EXPECT_GT(seen[2], 0);
}

// ----------------------------------- folders without their backslash

struct RootCase {
  const char* key;
  std::function<void()> prepare;     // folders the export needs below root "r"
  std::function<int(SettingsFile&)> run;
  const char* made;                  // the file the export finds or makes
};

std::vector<RootCase> root_cases() {
  auto bars = [] { return Call(th::daily_bars(th::utc(2024, 1, 2), {10, 11, 12})); };
  return {
      {"PATH", [] { th::make_dirs("r\\userdata\\SelfData"); },
       [bars](SettingsFile& t) {
         Call c = bars();
         c.series({1, 2, 3}).arg2(12);
         int r = t.call("_savedata@4", c);
         Call d = bars();
         d.series({0, 0, 0}).arg2(12);
         return r == 2 && t.call("_readdata@4", d) == 0 && d.result()[2] == 3 ? 1 : -1;
       },
       "r\\userdata\\SelfData\\DATA12\\SH600000.dat"},
      {"BLOCK_PATH", [] { th::make_dirs("r\\userdata\\block"); },
       [bars](SettingsFile& t) {
         Call c = bars();
         c.number(1).arg2(3);
         int r = t.call("_save2blk@4", c);
         Call n = bars();
         n.number(3);
         return r == 2 && t.call("?bknumb@@YGHPAUtagCALCINFO@@@Z", n) == 2 && n.result()[2] == 1 ? 1 : -1;
       },
       "r\\userdata\\block\\自选股3.BLK"},
      {"DATA_PATH", [] { write_marker("r\\5.dat", 2); },
       [](SettingsFile& t) { return t.readfile5() == 2 ? 1 : -1; }, "r\\5.dat"},
      {"INV_PATH", [] { th::write_file("r\\USERDATA\\SELF\\账户1.inv", std::string(520, '\0')); },
       [bars](SettingsFile& t) {
         Call c = bars();
         c.series({1, 1, 1}).arg2(2);
         return t.call("_Trade@4", c) == 0 ? 1 : -1;
       },
       "r\\USERDATA\\SELF\\账户1.inv"},
      {"MT4_PATH", [] { th::make_dirs("r"); },
       [bars](SettingsFile& t) {
         Call c = bars();
         return t.call("_Save2Mt4@4", c) == 0 ? 1 : -1;
       },
       "r\\SH6000001440.HST"},
  };
}

TEST_F(SettingsFile, EveryRootWithoutItsBackslashNamesItsFolder) {
  for (const RootCase& k : root_cases()) {
    th::reset_host_dir();
    k.prepare();
    th::write_ini(std::string("[路径]\r\n") + k.key + "=" + th::host_path("r") + "\r\n");
    EXPECT_EQ(k.run(*this), 1) << k.key;
    EXPECT_TRUE(th::exists(k.made)) << k.key;
    EXPECT_TRUE(th::log_entries().empty()) << k.key;
  }
}

// A root that names a file is refused as a root that cannot be used at all
// (one too long for any path): the same return and the same log lines.
TEST_F(SettingsFile, ARootNamingAFileFailsAsAPathThatDoesNotFit) {
  for (const RootCase& k : root_cases()) {
    auto attempt = [&](const std::string& value, std::vector<std::string>* log) {
      th::reset_host_dir();
      k.prepare();
      th::write_ini(std::string("[路径]\r\n") + k.key + "=" + value + "\r\n");
      int r = k.run(*this);
      *log = th::log_entries();
      return r;
    };
    std::vector<std::string> too_long_log, file_log;
    int too_long = attempt(th::host_path(std::string(255, 'x') + "\\"), &too_long_log);
    th::remove_path("r");
    th::write_file("r", "a file");
    th::clear_log();
    th::write_ini(std::string("[路径]\r\n") + k.key + "=" + th::host_path("r") + "\r\n");
    int file = k.run(*this);
    file_log = th::log_entries();
    EXPECT_EQ(file, too_long) << k.key;
    EXPECT_EQ(file, -1) << k.key;
    EXPECT_EQ(file_log, too_long_log) << k.key;
    EXPECT_EQ(th::read_file("r"), "a file") << k.key;
  }
}

// The TDX client's folder, with or without its backslash, leads to its
// connect.cfg; a file of that name counts as not set.
TEST_F(SettingsFile, TdxFolderWithOrWithoutBackslash) {
  th::write_file("tdx\\connect.cfg", "[OTHER]\r\nTitleName=vx-no-such-client\r\n");
  const char* codes[] = {"600001", "600002", "600003"};
  const std::string values[] = {th::host_path("tdx"), th::host_path("tdx\\"),
                                th::host_path("tdx\\connect.cfg")};
  const std::string logged[] = {"vx-no-such-client   软件未启动", "vx-no-such-client   软件未启动",
                                "未设置 [路径] 通达信="};
  for (int i = 0; i < 3; ++i) {
    th::clear_log();
    th::write_ini("[路径]\r\n通达信=" + values[i] + "\r\n");
    Call c(th::daily_bars(th::utc(2024, 1, 2), {10, 11}));
    c.code(codes[i]).number(1).arg2(1);
    EXPECT_EQ(call("_TDXTrade@4", c), -1);
    EXPECT_EQ(th::log_entries(), std::vector<std::string>{logged[i]}) << values[i];
  }
}

// ------------------------------------------------------------ encoding

TEST_F(SettingsFile, AFileSavedAsUtf8IsLoggedOncePerLoad) {
  write_marker("5.dat", 1);
  struct Case {
    const char* what;
    std::string text;
    bool utf8;
  } cases[] = {
      {"byte-order mark", "\xEF\xBB\xBF[\xE6\x96\x87\xE4\xBB\xB6\xE5\x90\x8D]\r\n6=y.dat\r\n", true},
      {"UTF-8 section names",
       "[\xE8\xB7\xAF\xE5\xBE\x84]\r\nBLOCK_PATH=x\\\r\n[\xE6\x9D\xBF\xE5\x9D\x97\xE5\x90\x8D]\r\n"
       "3=a\r\n",
       true},
      {"GBK", "[路径]\r\nBLOCK_PATH=x\\\r\n[文件名]\r\n6=y.dat\r\n", false},
  };
  for (const Case& k : cases) {
    th::clear_log();
    write_old_ini(k.text, 20);
    EXPECT_EQ(readfile5(), 1) << k.what;
    EXPECT_EQ(readfile5(), 1) << k.what;
    EXPECT_EQ(count_utf8_lines(), k.utf8 ? 1 : 0) << k.what;
    write_old_ini(k.text + "7=z\r\n", 19);  // another version: loaded again
    EXPECT_EQ(readfile5(), 1) << k.what;
    EXPECT_EQ(readfile5(), 1) << k.what;
    EXPECT_EQ(count_utf8_lines(), k.utf8 ? 2 : 0) << k.what;
    EXPECT_EQ(th::log_entries().size(), k.utf8 ? 2u : 0u) << k.what;
  }
}

}  // namespace
