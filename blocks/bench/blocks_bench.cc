// Whole-market sweeps of the block exports and LableGet through VORNEX.dll:
// 5,000 calls, each for another security, every call timed, beside the floor
// measured in the same run: what the call cannot avoid, done with plain
// Win32 calls (the settings keys it reads through the profile-string reader,
// and opening, reading and closing the same file; for LableGet one plain
// sequential read of the whole file). Each scenario prints one line ending
// "ratio=R target=1.5", R being the median call over the median floor; the
// sweeps are repeated 3 times and the median of the repeats is reported.
// Without --full, save2blk grows its block once, and bknumb and LableGet
// take 1,000 of the securities, spread over the block and the files. The
// block exports get a second line against the file work alone (the floor
// without the settings reads); LableGet reads no settings, so its floor is
// its file work already.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "frame/testing/sweep_data.h"
#include "host/call.h"
#include "host/testing/test_folder.h"
#include "host/testing/bench.h"
#include "host/plugin.h"

namespace {

constexpr int kSweep = 5000;  // securities of the market, entries of the block
constexpr int kRepeats = 3;
int g_save_repeats = kRepeats;  // of save2blk, which grows the block
int g_calls = kSweep;           // of bknumb and LableGet
constexpr double kTarget = 1.5;

std::string ini_path() { return th::exe_folder() + "VORNEX.ini"; }

// The settings keys the block exports read.
void read_block_settings(int block) {
  char root[MAX_PATH], name[MAX_PATH], key[16], def[32];
  GetPrivateProfileStringA("路径", "BLOCK_PATH", th::exe_folder().c_str(), root, sizeof root,
                           ini_path().c_str());
  std::snprintf(key, sizeof key, "%d", block);
  std::snprintf(def, sizeof def, "自选股%d", block);
  GetPrivateProfileStringA("板块名", key, def, name, sizeof name, ini_path().c_str());
}

// Opens, reads whole (in blocks of `chunk` bytes) and closes a file.
size_t plain_read(const std::string& path, std::vector<char>& buf) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 0;
  size_t total = 0;
  DWORD got = 0;
  while (ReadFile(h, buf.data(), static_cast<DWORD>(buf.size()), &got, nullptr) && got > 0)
    total += got;
  CloseHandle(h);
  return total;
}

struct Figures {
  double call_us, floor_us;
  double settings_us = 0, file_us = 0;  // the floor's two floor_note, where it has both
  double attr_us = 0;                   // the attribute-query floor, where the file is kept
};

void report(const char* scenario, int sweep_calls, const std::vector<Figures>& runs, const char* note) {
  std::vector<double> calls, floors, ratios, settings, files;
  for (const auto& r : runs) {
    calls.push_back(r.call_us);
    floors.push_back(r.floor_us);
    ratios.push_back(r.call_us / r.floor_us);
    settings.push_back(r.settings_us);
    files.push_back(r.file_us);
  }
  char floor_note[96] = "";
  if (th::median(settings) > 0)
    std::snprintf(floor_note, sizeof floor_note, " (settings_us=%.1f file_us=%.1f)", th::median(settings),
                  th::median(files));
  std::printf("%-12s calls=%d runs=%d call_us=%.1f floor_us=%.1f%s %s ratio=%.2f target=%.1f\n",
              scenario, sweep_calls, static_cast<int>(runs.size()), th::median(calls), th::median(floors),
              floor_note, note, th::median(ratios), kTarget);
  std::fflush(stdout);
}

void report_against_file_work(const std::string& sweep, const std::vector<Figures>& runs) {
  std::vector<double> calls, files;
  for (const auto& r : runs) {
    calls.push_back(r.call_us);
    files.push_back(r.file_us);
  }
  th::print_against_file_work(sweep, th::median(calls), th::median(files));
}

std::string code6(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%06d", n);
  return buf;
}

void report_against_attributes(const std::string& sweep, const std::vector<Figures>& runs,
                               const char* note) {
  std::vector<double> calls, attrs;
  for (const auto& r : runs) {
    calls.push_back(r.call_us);
    attrs.push_back(r.attr_us);
  }
  th::print_against_attributes(sweep, th::median(calls), th::median(attrs), note);
}

class Bench {
 public:
  th::Plugin dll{th::vornex_path()};
  std::vector<char> read_buf = std::vector<char>(64 * 1024);

  // The floor of a block call: the settings keys it reads and a plain read
  // of the block file; records its two floor_note and returns their sum.
  double block_floor(const std::string& blk, std::vector<double>* settings,
                     std::vector<double>* files) {
    double t0 = th::now_us();
    read_block_settings(1);
    double tm = th::now_us();
    plain_read(blk, read_buf);
    double t1 = th::now_us();
    settings->push_back(tm - t0);
    files->push_back(t1 - tm);
    return t1 - t0;
  }

  // The attribute-query floor of a call: one query of its file, and one of
  // another file it must ask first: the settings file when it reads
  // settings (kept too, and asked at every call so that an edit of it
  // counts at once), or the STKINFO70.DAT that LableGet must find missing
  // before it takes STKINFO60.DAT.
  double attr_floor(const std::string& file, const std::string* first) {
    double t0 = th::now_us();
    if (first) th::query_attributes(*first);
    th::query_attributes(file);
    return th::now_us() - t0;
  }

  // save2blk: 5,000 securities appended to block 1, which grows to 5,000
  // entries. Floor: the settings keys and a plain read of the block as it
  // stands before the call.
  Figures save2blk_sweep() {
    const std::string blk = th::exe_folder() + "userdata\\block\\自选股1.BLK";
    DeleteFileA(blk.c_str());
    std::vector<double> calls, floors, settings, files;
    for (int i = 0; i < kSweep; ++i) {
      floors.push_back(block_floor(blk, &settings, &files));
      th::Call c(bars_);
      c.code(th::sweep_code(i)).number(1).arg2(1);
      double t2 = th::now_us();
      dll.call("_save2blk@4", c.record());
      double t3 = th::now_us();
      if (c.result()[bars_.size() - 1] != static_cast<float>(i + 1)) {
        std::printf("save2blk: unexpected count %g at %d\n", c.result()[bars_.size() - 1], i);
        std::exit(1);
      }
      calls.push_back(t3 - t2);
    }
    return {th::median(calls), th::median(floors), th::median(settings), th::median(files)};
  }

  // bknumb of block 1 (5,000 entries) from g_calls securities.
  Figures bknumb_sweep() {
    const std::string blk = th::exe_folder() + "userdata\\block\\自选股1.BLK";
    const std::string ini = ini_path();
    std::vector<double> calls, floors, settings, files, attrs;
    for (int i = 0; i < g_calls; ++i) {
      floors.push_back(block_floor(blk, &settings, &files));
      attrs.push_back(attr_floor(blk, &ini));
      th::Call c(bars_);
      c.code(th::sweep_code(i)).number(1);
      double t2 = th::now_us();
      dll.call("?bknumb@@YGHPAUtagCALCINFO@@@Z", c.record());
      double t3 = th::now_us();
      if (c.result()[bars_.size() - 1] != static_cast<float>(kSweep)) {
        std::printf("bknumb: unexpected count %g\n", c.result()[bars_.size() - 1]);
        std::exit(1);
      }
      calls.push_back(t3 - t2);
    }
    return {th::median(calls), th::median(floors), th::median(settings), th::median(files),
            th::median(attrs)};
  }

  // LableGet for g_calls securities spread over the file's 6,000 records.
  // Floor: one plain sequential read of the whole file (every `floor_every`
  // calls, the file being large).
  Figures lableget_sweep(const std::string& file, int first_code, int floor_every,
                         const std::string& missing = "") {
    std::vector<double> calls, floors, attrs;
    for (int i = 0; i < g_calls; ++i) {
      attrs.push_back(attr_floor(file, missing.empty() ? nullptr : &missing));
      if (i % floor_every == 0) {
        double t0 = th::now_us();
        plain_read(file, read_buf);
        floors.push_back(th::now_us() - t0);
      }
      int record = static_cast<int>(static_cast<long long>(i) * 6000 / g_calls);
      th::Call c(bars_);
      c.code(code6(first_code + record));
      double t2 = th::now_us();
      int r = dll.call("_LableGet@4", c.record());
      double t3 = th::now_us();
      if (r != static_cast<int>(bars_.size()) - 1 ||
          c.result()[bars_.size() - 1] != static_cast<float>(static_cast<int8_t>(record % 256))) {
        std::printf("LableGet: unexpected answer for record %d\n", record);
        std::exit(1);
      }
      calls.push_back(t3 - t2);
    }
    Figures f{th::median(calls), th::median(floors)};
    f.attr_us = th::median(attrs);
    return f;
  }

 private:
  std::vector<QuoteBar> bars_ = th::daily_bars(th::utc(2024, 1, 2), std::vector<float>(250, 10));
};

}  // namespace

int main(int argc, char** argv) {
  if (!th::full_run(argc, argv)) {
    g_save_repeats = 1;
    g_calls = 1000;
  }
  th::reset_host_dir();
  th::make_dirs("userdata\\block");
  // A settings file as users keep one: the roots and a few block names.
  th::write_ini("[路径]\r\nBLOCK_PATH=" + th::exe_folder() + "\r\nPATH=" + th::exe_folder() +
                "\r\n[板块名]\r\n7=Favourites\r\n8=Watch\r\n");
  th::write_file("data\\SH\\STKINFO70.DAT", th::sweep_stkinfo(17574, 320, 6000, 600000));
  th::write_file("data\\SZ\\STKINFO60.DAT", th::sweep_stkinfo(11259470, 273, 6000, 0));
  Bench b;
  if (!b.dll.loaded()) {
    std::printf("cannot load VORNEX.dll\n");
    return 1;
  }
  std::vector<Figures> add, count, l70, l60;
  for (int r = 0; r < kRepeats; ++r) {
    if (r < g_save_repeats) add.push_back(b.save2blk_sweep());
    th::let_files_settle();  // the block was just written
    count.push_back(b.bknumb_sweep());
    l70.push_back(b.lableget_sweep(th::exe_folder() + "data\\SH\\STKINFO70.DAT", 600000, 1));
    l60.push_back(b.lableget_sweep(th::exe_folder() + "data\\SZ\\STKINFO60.DAT", 0, 10,
                                   th::exe_folder() + "data\\SZ\\STKINFO70.DAT"));
  }
  report("save2blk", kSweep, add, "block=0..5000_entries");
  report_against_file_work("save2blk, one block growing to 5000 entries, " + std::to_string(kSweep) +
                               " securities",
                           add);
  report("bknumb", g_calls, count, "block=5000_entries");
  report_against_file_work("bknumb, 5000-entry block, " + std::to_string(g_calls) + " securities", count);
  report_against_attributes("bknumb, 5000-entry block, " + std::to_string(g_calls) + " securities",
                            count, "one attribute query of the block and one of VORNEX.ini a call");
  report("LableGet_70", g_calls, l70, "records=6000");
  report_against_attributes("LableGet, 6000-record STKINFO70.DAT, " + std::to_string(g_calls) +
                                " securities",
                            l70, "one attribute query of its file a call");
  report("LableGet_60", g_calls, l60, "records=6000_at_10.7MB");
  report_against_attributes("LableGet, STKINFO60.DAT (records 10.7 MB in), " +
                                std::to_string(g_calls) + " securities",
                            l60, "one attribute query of its file and one of the missing STKINFO70.DAT a call");
  return 0;
}
