// One process of the many-writer stress run (started by stress_test).
//
//   stress_worker write PROC THREADS TAG OUT   every job at once, THREADS
//                                              writer threads for each
//   stress_worker read TAG OUT                 reads the files the writers
//                                              change until told to stop
//   stress_worker stall BLOCK TAG              a front insert into block
//                                              BLOCK through the library's
//                                              own code, stopped before its
//                                              rename: it sets the event TAG
//                                              and waits to be killed
//
// Both load VORNEX.dll beside them, say they are ready on the semaphore
// TAG.ready, wait for the event TAG.go and write what they saw to OUT, one
// line each: outcomes of the writers' calls, or "bad <what>" for anything a
// reader must never see.
#include <windows.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "blocks/block_file.h"
#include "blocks/blocks.h"
#include "export/hst_file.h"
#include "frame/env.h"
#include "frame/paths.h"
#include "host/call.h"
#include "host/plugin.h"
#include "tests/stress_plan.h"

namespace {

th::Plugin* g_dll = nullptr;

stress::ExportFn resolve(const char* decorated) { return g_dll->fn(decorated); }

HANDLE open_event(const std::string& name) {
  return OpenEventA(SYNCHRONIZE | EVENT_MODIFY_STATE, FALSE, name.c_str());
}

// Signals ready and waits for the start; false when the run never starts.
bool wait_for_start(const std::string& tag) {
  HANDLE ready = OpenSemaphoreA(SEMAPHORE_MODIFY_STATE, FALSE, (tag + ".ready").c_str());
  HANDLE go = open_event(tag + ".go");
  if (!ready || !go) return false;
  ReleaseSemaphore(ready, 1, nullptr);
  bool started = WaitForSingleObject(go, 60000) == WAIT_OBJECT_0;
  CloseHandle(ready);
  CloseHandle(go);
  return started;
}

int write_main(int proc, int threads, const std::string& tag, const std::string& out) {
  std::vector<std::string> lines;
  std::mutex m;
  if (!wait_for_start(tag)) return 2;
  std::vector<std::thread> pool;
  for (stress::Job job : stress::kJobs) {
    for (int t = 0; t < threads; ++t) {
      pool.emplace_back([&, job, t] {
        for (int c = 0; c < stress::kCallsPerThread; ++c) {
          stress::Turn turn{proc, t, c};
          std::string error;
          stress::TurnResult r = stress::run_turn(resolve, job, turn, &error);
          std::string line = r == stress::TurnResult::kWrong
                                 ? "bad " + error
                                 : stress::format_outcome({job, r == stress::TurnResult::kOk,
                                                           stress::turn_id(turn)});
          std::lock_guard<std::mutex> g(m);
          lines.push_back(line);
        }
      });
    }
  }
  for (auto& th : pool) th.join();
  FILE* f = std::fopen(out.c_str(), "wb");
  if (!f) return 3;
  for (const auto& l : lines) std::fprintf(f, "%s\n", l.c_str());
  std::fclose(f);
  return 0;
}

// The whole file, read as the libraries read: sharing everything.
bool read_shared(const std::string& path, std::string* out) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  out->clear();
  char buf[65536];
  DWORD got = 0;
  while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) out->append(buf, got);
  CloseHandle(h);
  return true;
}

bool is_turn_value(float v) { return v >= 1 && v < 100000 && v == std::floor(v); }

class Reader {
 public:
  explicit Reader(const std::string& alert_head, const std::string& alert_full)
      : alert_head_(alert_head), alert_full_(alert_full) {}

  void once() {
    counts();
    same_day_value();
    whole_series();
    history();
    alert();
  }
  std::vector<std::string> bad;

 private:
  float bknumb(int block) {
    th::Call c(th::daily_bars(stress::kFirstDay, {10}));
    c.number(static_cast<float>(block));
    if (resolve("?bknumb@@YGHPAUtagCALCINFO@@@Z")(c.record()) != 0) return -1;
    return c.result()[0];
  }
  // Blocks 1 and 2 only grow, block 3 only shrinks.
  void counts() {
    for (int b = 1; b <= 3; ++b) {
      float n = bknumb(b);
      if (n < 0) continue;
      if (last_[b] >= 0 && (b < 3 ? n < last_[b] : n > last_[b]))
        bad.push_back("block " + std::to_string(b) + " went from " + std::to_string(last_[b]) +
                      " to " + std::to_string(n) + " entries");
      last_[b] = n;
    }
  }
  // The one record of data set 14 is overwritten in place again and again:
  // readdata must find a whole value every time.
  void same_day_value() {
    th::Call c(th::daily_bars(stress::kFirstDay, {10}));
    c.number(1).arg2(14);
    if (resolve("_readdata@4")(c.record()) != 0) return;
    float v = c.result()[0];
    if (v != 0 && !is_turn_value(v)) bad.push_back("readdata found " + std::to_string(v));
  }
  // saveS writes the whole series of one turn: never a mix, never a part.
  void whole_series() {
    std::string bytes;
    if (!read_shared("userdata\\SelfData\\DATA13\\SH600000.dat", &bytes)) return;
    if (bytes.size() != 80) {
      bad.push_back("saveS file of " + std::to_string(bytes.size()) + " bytes");
      return;
    }
    float first;
    std::memcpy(&first, bytes.data() + 4, 4);
    for (int i = 0; i < 10; ++i) {
      float v;
      std::memcpy(&v, bytes.data() + 8 * i + 4, 4);
      if (v != first) bad.push_back("saveS file mixes two series");
    }
  }
  void history() {
    std::string bytes;
    if (!read_shared("mt4\\SH6000001440.HST", &bytes)) return;
    vx::HstFile f;
    if (!vx::decode_hst(bytes.data(), bytes.size(), &f) || f.records.size() != 6 ||
        f.trailing_bytes != 0) {
      bad.push_back("history file of " + std::to_string(bytes.size()) + " bytes");
      return;
    }
    for (int i = 0; i < 5; ++i)
      if (f.records[i].close != f.records[0].close) bad.push_back("history file mixes two calls");
  }
  void alert() {
    std::string bytes;
    if (!read_shared("userdata\\self\\ALERT.DAT", &bytes)) return;
    if (bytes != alert_head_ && bytes != alert_full_)
      bad.push_back("alert file of " + std::to_string(bytes.size()) + " bytes");
  }

  std::string alert_head_, alert_full_;
  float last_[4] = {-1, -1, -1, -1};
};

int read_main(const std::string& tag, const std::string& out) {
  std::string head, full;
  if (!read_shared("alert-head.bin", &head) || !read_shared("userdata\\self\\ALERT.DAT", &full))
    return 4;
  HANDLE stop = open_event(tag + ".stop");
  if (!stop || !wait_for_start(tag)) return 2;
  Reader r(head, full);
  long rounds = 0;
  do {
    r.once();
    ++rounds;
  } while (WaitForSingleObject(stop, 0) == WAIT_TIMEOUT && r.bad.size() < 50);
  FILE* f = std::fopen(out.c_str(), "wb");
  if (!f) return 3;
  for (const auto& b : r.bad) std::fprintf(f, "bad %s\n", b.c_str());
  std::fprintf(f, "rounds %ld\n", rounds);
  std::fclose(f);
  return 0;
}

// An Env whose renames never happen: the writer has its new content
// written and flushed beside the file, holds the file's lock and waits.
class StalledRename : public vx::EnvWrapper {
 public:
  explicit StalledRename(HANDLE stalled) : EnvWrapper(vx::BuiltinEnv()), stalled_(stalled) {}
  vx::RenameResult Rename(const char*, const char*) override {
    SetEvent(stalled_);
    Sleep(INFINITE);
    return vx::RenameResult::kFailed;
  }

 private:
  HANDLE stalled_;
};

int stall_main(int block, const std::string& tag) {
  HANDLE stalled = open_event(tag);
  if (!stalled) return 2;
  StalledRename env(stalled);
  vx::Env::Install(&env);
  char path[vx::kPathCap];
  if (!vx::block_path_by_number(path, block)) return 3;
  vx::add_to_block(path, "SH600009", true);
  return 4;  // never reached
}

}  // namespace

int main(int argc, char** argv) {
  th::Plugin dll(th::vornex_path());
  if (!dll.loaded()) return 5;
  g_dll = &dll;
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "write" && argc == 6)
    return write_main(std::atoi(argv[2]), std::atoi(argv[3]), argv[4], argv[5]);
  if (mode == "read" && argc == 4) return read_main(argv[2], argv[3]);
  if (mode == "stall" && argc == 4) return stall_main(std::atoi(argv[2]), argv[3]);
  std::fprintf(stderr, "usage: stress_worker write PROC THREADS TAG OUT | read TAG OUT | stall BLOCK TAG\n");
  return 1;
}
