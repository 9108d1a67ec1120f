// The exports that keep their file in memory (readdata and readfile among
// them) see every change of it at the next call: the same size in the same second, larger, smaller, removed,
// re-created, renamed over by another process; and calls on several threads
// while another process keeps replacing the file see the old version or the
// new, never a mix.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "automation/tests/alert_fixture.h"
#include "blocks/block_file.h"
#include "host/call.h"
#include "host/plugin.h"
#include "host/testing/test_folder.h"
#include "tests/helper_process.h"
#include "trading/tests/account_fixture.h"

namespace {

constexpr float kRefused = -1e9f;  // the export returned -1

const int64_t kFirstDay = th::utc(2024, 1, 2);
const int32_t kFirstBar = static_cast<int32_t>(th::utc(2024, 1, 2, 9, 30));

// One export and its file: the file's content in version v (0 the first,
// 1 the same size as 0, 2 larger, 3 smaller) and the answer of a call.
struct Kept {
  const char* name;
  const char* file;                        // relative to the host folder
  std::function<std::string(int)> content;
  std::function<float(th::Plugin&)> answer;
  std::vector<float> expect;               // the answer for versions 0..3
  // Four of the exports refuse when their file is gone; bknumb instead writes 0, so this value
  // differs by entry.
  float missing;                           // the answer without the file
};

// Builds a file of 17574 header bytes, the record count at offset 8, then 320 bytes for each
// record: two records make 18214 bytes, one makes 17894. Byte 271 of a record holds the number
// LableGet is expected to answer.
std::string stkinfo70(const std::vector<std::pair<std::string, int>>& records) {
  std::string s(17574, '\0');
  int32_t count = static_cast<int32_t>(records.size());
  std::memcpy(&s[8], &count, 4);
  for (const auto& r : records) {
    std::string rec(320, '\x11');
    // The extra byte copies the terminating zero. The record is filled with 0x11, so without it
    // the code would run on into the filler.
    std::memcpy(&rec[0], r.first.c_str(), r.first.size() + 1);
    rec[271] = static_cast<char>(r.second);
    s += rec;
  }
  return s;
}

std::string account(const std::vector<std::pair<std::string, double>>& entries) {
  std::vector<std::string> e;
  for (const auto& en : entries)
    e.push_back(account_fixture::entry(en.first.c_str(), 2, kFirstDay + 3 * 86400 + 7200, 0, en.second));
  return account_fixture::account(e);
}

// The last digit counts up from first, so first + n - 1 must not pass '9': three codes from '5'
// end in 5, 6 and 7.
std::string block(int n, char first) {
  std::vector<vx::BlockEntry> e;
  for (int i = 0; i < n; ++i)
    e.push_back(vx::make_block_entry("SH60000" + std::string(1, static_cast<char>(first + i))));
  return vx::encode_block(vx::BLOCK_MAGIC, e);
}

float sum(const std::vector<float>& v) { return std::accumulate(v.begin(), v.end(), 0.0f); }

// Little-endian 32-bit words: a custom data file's records (day, value) or
// a numbered file's floats.
std::string words(const std::vector<std::pair<int32_t, float>>& records) {
  std::string s;
  for (const auto& r : records) {
    char b[8];
    std::memcpy(b, &r.first, 4);
    std::memcpy(b + 4, &r.second, 4);
    s.append(b, 8);
  }
  return s;
}
std::string floats(const std::vector<float>& values) {
  std::string s(values.size() * 4, '\0');
  if (!values.empty()) std::memcpy(&s[0], values.data(), s.size());
  return s;
}

int32_t day(int i) { return static_cast<int32_t>(kFirstDay + 86400LL * i); }

std::vector<Kept> kept_files() {
  const std::vector<float> days(8, 10.0f);
  return {
      {"LableGet", "data\\SH\\STKINFO70.DAT",
       [](int v) {
         std::vector<std::pair<std::string, int>> r = {{"600001", 1}, {"600000", 10 + v}};
         if (v == 2) r.insert(r.begin(), {{"600002", 2}, {"600003", 3}});
         if (v == 3) r.erase(r.begin());
         return stkinfo70(r);
       },
       [](th::Plugin& dll) {
         th::Call c(th::daily_bars(kFirstDay, {1, 2}));
         c.code("600000");
         return dll.call("_LableGet@4", c.record()) < 0 ? kRefused : c.result()[1];
       },
       {10, 11, 12, 13}, kRefused},
      {"almtime", "userdata\\self\\ALERT.DAT",
       [](int v) {
         auto at = [](int m) { return kFirstBar - 480 * 60 + m * 60; };
         std::vector<vxt::AlertRec> r = {{"SH600001", at(5), "A"}, {"SH600000", at(10 + v), "B"}};
         if (v == 2) r.push_back({"SH600002", at(7), "A"});
         if (v == 3) r.erase(r.begin());
         return vxt::alert_file({"A", "B"}, r);
       },
       [](th::Plugin& dll) {
         th::Call c(th::spaced_bars(kFirstBar, 60, std::vector<float>(60, 1)));
         c.code("600000").period(1);
         if (dll.call("_almtime@4", c.record()) < 0) return kRefused;
         for (size_t m = 0; m < c.result().size(); ++m)
           if (c.result()[m] != th::kUntouched) return static_cast<float>(m);
         return kRefused;
       },
       {10, 11, 12, 13}, kRefused},
      {"Trade", "USERDATA\\SELF\\账户1.inv",
       [](int v) {
         std::vector<std::pair<std::string, double>> e = {{"600001", 1}, {"600000", 100.0 * (v + 1)}};
         if (v == 2) e.push_back({"600000", 0.5});
         if (v == 3) e.erase(e.begin());
         return account(e);
       },
       [days](th::Plugin& dll) {
         th::Call c(th::daily_bars(kFirstDay, days));
         c.code("600000").number(1).arg2(2);
         return dll.call("_Trade@4", c.record()) < 0 ? kRefused : sum(c.result());
       },
       {100, 200, 300.5f, 400}, kRefused},
      {"Deal", "1.dat",
       [](int v) {
         std::string s = "header\r\n2024-01-04 10:00,开多,1.5,0,600001\r\n";
         s += "2024-01-05 10:00,平多," + std::to_string(v + 1) + ".5,0,600000\r\n";
         if (v == 2) s += "2024-01-06 10:00,开空,0.5,0,600000\r\n";
         if (v == 3) s = "header\r\n2024-01-05 10:00,平多,4.5,0,600000\r\n";
         return s;
       },
       [days](th::Plugin& dll) {
         th::Call c(th::daily_bars(kFirstDay, days));
         c.code("600000").start(0).arg2(1);
         return dll.call("_Deal@4", c.record()) < 0 ? kRefused : sum(c.result());
       },
       {20001.5f, 20002.5f, 20003.5f + 30000.5f, 20004.5f}, kRefused},
      {"bknumb", "userdata\\block\\自选股1.BLK",
       [](int v) { return block(v == 2 ? 5 : v == 3 ? 1 : 3, v == 1 ? '5' : '0'); },
       [](th::Plugin& dll) {
         th::Call c(th::daily_bars(kFirstDay, {1, 2}));
         c.code("600000").number(1);
         dll.call("?bknumb@@YGHPAUtagCALCINFO@@@Z", c.record());
         return c.result()[1];
       },
       // The count follows from the size: the same size, the same count.
       {3, 3, 5, 1}, 0},
      {"readdata", "userdata\\SelfData\\DATA12\\SH600000.dat",
       [](int v) {
         if (v == 3) return words({{day(3), 13}});
         std::vector<std::pair<int32_t, float>> r = {{day(1), 1}, {day(3), 10.0f + v}};
         if (v == 2) r.push_back({day(5), 100});
         return words(r);
       },
       [days](th::Plugin& dll) {
         th::Call c(th::daily_bars(kFirstDay, days));
         c.code("600000").series(std::vector<float>(days.size(), 0)).arg2(12);
         return dll.call("_readdata@4", c.record()) < 0 ? kRefused : sum(c.result());
       },
       {11, 12, 113, 13}, kRefused},
      {"readfile", "5.dat",
       [](int v) {
         if (v == 3) return floats({14});
         std::vector<float> f = {1, 10.0f + v};
         if (v == 2) f.push_back(100);
         return floats(f);
       },
       [days](th::Plugin& dll) {
         th::Call c(th::daily_bars(kFirstDay, days));
         c.code("600000").number(5);
         const int first = dll.call("_readfile@4", c.record());
         if (first < 0) return kRefused;
         return std::accumulate(c.result().begin() + first, c.result().end(), 0.0f);
       },
       // The count in the last slot and the floats below it.
       {13, 14, 116, 15}, kRefused},
  };
}

class KeptFiles : public th::HostTest {
 protected:
  void SetUp() override {
    th::HostTest::SetUp();
    th::make_dirs("userdata\\block");
  }

  // Runs snapshot_writer with args; its exit code.
  static DWORD writer(const std::string& args, HANDLE* running = nullptr) {
    HANDLE proc = helper::start("snapshot_writer.exe", args);
    // 99 and 98 lie outside the writer's own exit codes 0, 1 and 2, so a failed start or an
    // unreadable exit code can be told from a failed rename.
    if (!proc) return 99;
    // The caller now owns the handle and must wait for it and close it; 0 here means only that the
    // process started.
    if (running) {
      *running = proc;
      return 0;
    }
    WaitForSingleObject(proc, 60000);
    DWORD code = 98;
    // After a timeout this yields STILL_ACTIVE (259), so a writer that hangs does not pass for a
    // success.
    GetExitCodeProcess(proc, &code);
    CloseHandle(proc);
    return code;
  }

  // One plugin serves all calls of a test, so a copy kept at one call is still there at the next,
  // after the file has changed.
  th::Plugin dll{th::vornex_path()};
};

TEST_F(KeptFiles, EveryChangeOfTheFileCountsAtTheNextCall) {
  for (const Kept& k : kept_files()) {
    SCOPED_TRACE(k.name);
    // The same-size step below tests something only if the two versions really have equal sizes.
    ASSERT_EQ(k.content(0).size(), k.content(1).size());
    // The first call must notice the change; the second finds the file unchanged and must give the
    // same answer again.
    auto check = [&](float want, const char* after) {
      EXPECT_EQ(k.answer(dll), want) << after;
      EXPECT_EQ(k.answer(dll), want) << after << ", asked again";
    };
    th::write_file(k.file, k.content(0));
    // Besides checking the answer, this call lets the plugin take its copy of version 0, which the
    // next write makes stale.
    check(k.expect[0], "first version");
    th::write_file(k.file, k.content(1));  // within the same second
    check(k.expect[1], "same size, same second");
    th::write_file(k.file, k.content(2));
    check(k.expect[2], "larger");
    th::write_file(k.file, k.content(3));
    check(k.expect[3], "smaller");
    th::remove_path(k.file);
    check(k.missing, "removed");
    th::write_file(k.file, k.content(0));
    check(k.expect[0], "re-created");
    // The file now holds version 0, so the version renamed over it has the same size and only its
    // content and identity differ.
    th::write_file("next.bin", k.content(1));
    ASSERT_EQ(writer("\"" + th::host_path(k.file) + "\" \"" + th::host_path("next.bin") + "\""), 0u);
    check(k.expect[1], "renamed over by another process");
  }
}

TEST_F(KeptFiles, ThreadsSeeOneVersionWhileAnotherProcessReplacesTheFile) {
  for (const Kept& k : kept_files()) {
    SCOPED_TRACE(k.name);
    th::write_file(k.file, k.content(0));
    th::write_file("v2.bin", k.content(2));
    th::write_file("v3.bin", k.content(3));
    HANDLE proc = nullptr;
    ASSERT_EQ(writer("\"" + th::host_path(k.file) + "\" \"" + th::host_path("v2.bin") + "\" \"" +
                         th::host_path("v3.bin") + "\" 60",
                     &proc),
              0u);
    std::atomic<bool> done{false};
    std::atomic<int> calls{0}, other{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t) {
      // A rename over a file fails while any handle to it is open: each
      // reader pauses a moment after every call, so the writer gets its turn.
      readers.emplace_back([&] {
        while (!done) {
          float a = k.answer(dll);
          ++calls;
          // Renames are whole: the file is never missing either.
          if (a != k.expect[0] && a != k.expect[2] && a != k.expect[3]) ++other;
          Sleep(1);
        }
      });
    }
    EXPECT_EQ(WaitForSingleObject(proc, 60000), WAIT_OBJECT_0);
    DWORD code = 1;
    GetExitCodeProcess(proc, &code);
    CloseHandle(proc);
    done = true;
    for (auto& r : readers) r.join();
    EXPECT_EQ(code, 0u) << "the writer could not make its renames";
    EXPECT_GT(calls, 0);
    EXPECT_EQ(other, 0) << "answers of no version of the file";
    EXPECT_EQ(k.answer(dll), k.expect[3]);  // the writer's last version (60 renames, B last)
  }
}

}  // namespace
