// The environment of the fuzz targets: no file opens (the log is dropped),
// local time from the built-in environment.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "frame/callinfo.h"
#include "frame/env.h"

namespace vx {

class QuietEnv : public EnvWrapper {
 public:
  QuietEnv() : EnvWrapper(BuiltinEnv()) { Env::Install(this); }
  bool ExecutablePath(char*, size_t) override { return false; }
  size_t ProfileString(const char*, const char*, const char*, const char*, char* out, size_t cap,
                       bool* fits) override {
    if (cap) out[0] = '\0';
    *fits = false;
    return 0;
  }
  bool ProfileNames(const char*, const char*, std::string*) override { return false; }
  DirResult CreateDir(const char*) override { return DirResult::kFailed; }
  bool PathExists(const char*) override { return false; }
  FileInfo Attributes(const char*) override { return FileInfo(); }
  bool ListFiles(const char*, const char*, const char*, std::vector<std::string>*) override {
    return false;
  }
  std::unique_ptr<EnvFile> OpenFile(const char*, FileMode, OpenError* why) override {
    if (why) *why = OpenError::kOther;
    return nullptr;
  }
  bool AppendText(const char*, const char*, size_t) override { return false; }
  RenameResult Rename(const char*, const char*) override { return RenameResult::kFailed; }
  bool Remove(const char*) override { return false; }
  std::unique_ptr<EnvLock> LockFile(const char*, int) override { return nullptr; }
  int64_t Now() override { return 1700000000; }
  int64_t MonotonicMs() override { return 0; }
  void SleepMs(int) override {}
  uint32_t ProcessId() override { return 1; }
  uint32_t ThreadId() override { return 1; }
};

// A hostile call record from the first bytes of an input: count 0..39,
// param1_start among -100, -1, 0, 1, count - 1, count, count + 5, one of a
// few labels (empty, short, long), bar times from a start and a step (a
// negative step makes them descend), and a result array of exactly count
// slots, so any access outside the arrays is caught.
struct FuzzRecord {
  std::vector<QuoteBar> bars;
  std::vector<float> result;
  std::vector<float> p1;
  float p2 = 0, p3 = 0;
  tagCALCINFO ci{};
  int extra = 0;  // a spare selector byte

  static constexpr size_t kHead = 12;

  FuzzRecord(const uint8_t* d, int data_type) {
    static char labels[][16] = {"600000", "", "60000", "12345678901", "000001"};
    int count = d[0] % 40;
    const int starts[] = {-100, -1, 0, 1, count - 1, count, count + 5};
    int32_t t0, step;
    std::memcpy(&t0, d + 4, 4);
    std::memcpy(&step, d + 8, 4);
    step %= 200000;
    bars.resize(count);
    for (int i = 0; i < count; ++i) bars[i].time = static_cast<int32_t>(t0 + static_cast<int64_t>(step) * i);
    result.assign(count, 0.0f);
    p1.assign(count ? count : 1, 1.0f);
    ci.label = labels[d[3] % 5];
    ci.count = count;
    ci.data = count ? bars.data() : nullptr;
    ci.param1_start = starts[d[1] % 7];
    ci.param1 = p1.data();
    ci.param2 = &p2;
    ci.param3 = &p3;
    ci.result = count ? result.data() : nullptr;
    ci.data_type = data_type;
    extra = d[2];
  }
};

}  // namespace vx
