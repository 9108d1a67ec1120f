// Whole-market sweeps of the exports that replace a file (write the new
// content beside it, flush it to the disk, rename it into place): save2blk
// inserting at the front of a block, del2blk removing from one, and
// Save2Mt4 writing a history file, each through VORNEX.dll beside its file
// work done with plain Win32 calls in the same run (read the old file where
// the export does, then the same durable replacement: create the new file
// beside, write, FlushFileBuffers, close, MoveFileEx written through). The
// file work is timed with and without its flush, so the difference gives
// the cost of one flush here. Each sweep prints one line ending
// "ratio=R target=1.5" (the call against its file work, flush included).
// Without --full, 1,000 securities in 3 rounds; with it, 5,000 in 5.
#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "frame/testing/sweep_data.h"
#include "host/call.h"
#include "host/plugin.h"
#include "host/testing/bench.h"
#include "host/testing/test_folder.h"

namespace {

constexpr double kTarget = 1.5;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::string read_whole(const std::string& path) {
  std::string out;
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return out;
  char buf[65536];
  DWORD got = 0;
  while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) out.append(buf, got);
  CloseHandle(h);
  return out;
}

// The replacement of path by bytes as the file layer makes it, in plain
// calls; with flush false, without its FlushFileBuffers.
void replace_plainly(const std::string& path, const std::string& bytes, bool flush) {
  const std::string tmp = path + ".floor.tmp";
  HANDLE h = CreateFileA(tmp.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    std::printf("cannot create %s\n", tmp.c_str());
    std::exit(1);
  }
  DWORD put = 0;
  WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
  if (flush) FlushFileBuffers(h);
  CloseHandle(h);
  MoveFileExA(tmp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

std::string entry(const std::string& code) {
  std::string e(12, '\0');
  e.replace(0, code.size(), code);
  return e;
}

const std::string kMagic("\xA5\x00\x51\xFF", 4);

// The sweeps timed together: the calls and their file work with and
// without the flush.
enum Sweep { kCall, kWork, kWorkUnflushed };

void report(const std::string& name, const th::SweepTimer& t) {
  const double call = t.median_us(kCall), work = t.median_us(kWork), bare = t.median_us(kWorkUnflushed);
  std::printf("%s: call=%.1fus file_work=%.1fus (without its flush %.1fus, flush %.1fus) ratio=%.2f target=%.1f\n",
              name.c_str(), call, work, bare, work - bare, call / work, kTarget);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const bool full = th::full_run(argc, argv);
  const int n = full ? 5000 : 1000, rounds = full ? 5 : 3;
  th::reset_host_dir();
  th::make_dirs("userdata\\block");
  th::make_dirs("floor");
  th::make_dirs("floor_unflushed");
  th::make_dirs("mt4");
  const std::string host = th::exe_folder();
  th::write_ini("[路径]\r\nMT4_PATH=" + host + "mt4\\\r\n");
  th::Plugin dll(th::vornex_path());
  if (!dll.loaded()) {
    std::printf("cannot load VORNEX.dll\n");
    return 1;
  }
  std::vector<std::string> codes(n), entries(n);
  for (int i = 0; i < n; ++i) {
    codes[i] = th::sweep_code(i);
    entries[i] = entry("SH" + codes[i]);
  }
  const std::vector<QuoteBar> bars = th::daily_bars(th::utc(2024, 1, 2), std::vector<float>(250, 10));

  // A sweep of a block export that rewrites block `number` (holding
  // `first` at the start of each round), beside the same rewrite done
  // plainly on two copies of the block, flushed and not: change(old, i) is
  // the content after call i.
  auto block_sweep = [&](const char* fn, int number, bool front, const std::string& first,
                         const std::function<std::string(const std::string&, int)>& change) {
    const std::string blk = host + "userdata\\block\\自选股" + std::to_string(number) + ".BLK";
    const std::string copies[2] = {host + "floor\\flushed.BLK", host + "floor\\unflushed.BLK"};
    th::SweepTimer t(3, n);
    for (int r = 0; r < rounds; ++r) {
      for (const std::string& p : {blk, copies[0], copies[1]}) replace_plainly(p, first, false);
      th::Call c(bars);
      c.number(1).arg2(static_cast<float>(number));
      if (front) c.arg3(1);
      auto call = [&](int i) {
        c.code(codes[i]);
        dll.call(fn, c.record());
      };
      auto work = [&](int i, bool flush) {
        const std::string& p = copies[flush ? 0 : 1];
        replace_plainly(p, change(read_whole(p), i), flush);
      };
      t.round({call, [&](int i) { work(i, true); }, [&](int i) { work(i, false); }});
    }
    if (read_whole(blk) != read_whole(copies[0])) {
      std::printf("%s: the block is not as the plain rewrites left their copy\n", fn);
      std::exit(1);
    }
    return t;
  };

  // save2blk at the front of block 2, which holds 1,000 other entries first
  // and grows by one entry a call.
  std::string others = kMagic;
  for (int i = 0; i < 1000; ++i) others += entry("SZ" + std::to_string(100000 + i));
  report("save2blk at the front, block of 1000 entries growing by " + std::to_string(n) + ", " +
             std::to_string(n) + " securities",
         block_sweep("_save2blk@4", 2, true, others,
                     [&](const std::string& old, int i) { return kMagic + entries[i] + old.substr(4); }));

  // del2blk from block 3, which lists every security of the sweep (the
  // first one last) and shrinks by its last entry a call.
  std::string all = kMagic;
  for (int i = n - 1; i >= 0; --i) all += entries[i];
  report("del2blk, block of " + std::to_string(n) + " entries shrinking, " + std::to_string(n) + " securities",
         block_sweep("_del2blk@4", 3, false, all,
                     [](const std::string& old, int) { return old.substr(0, old.size() - 12); }));

  // Save2Mt4 of 250 day bars for each security: a new 11 KB history file,
  // replaced in every round after the first.
  {
    const std::string image(148 + 44 * 251, 'h');  // the size Save2Mt4 writes
    th::SweepTimer t(3, n);
    for (int r = 0; r < rounds; ++r) {
      th::Call c(bars);
      auto call = [&](int i) {
        c.code(codes[i]);
        dll.call("_Save2Mt4@4", c.record());
      };
      auto work = [&](int i, bool flush) {
        // Each in a folder of as many files as the history folder.
        replace_plainly(host + (flush ? "floor\\" : "floor_unflushed\\") + codes[i] + ".HST", image, flush);
      };
      t.round({call, [&](int i) { work(i, true); }, [&](int i) { work(i, false); }});
    }
    if (read_whole(host + "mt4\\SH" + codes[0] + "1440.HST").size() != image.size()) {
      std::printf("Save2Mt4: the history file is not %u bytes\n", static_cast<unsigned>(image.size()));
      return 1;
    }
    report("Save2Mt4, 250 day bars, " + std::to_string(n) + " securities", t);
  }
  return 0;
}
