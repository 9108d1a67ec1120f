// The clock and marker exports.
#include <ctime>

#include "frame/args.h"
#include "frame/callinfo.h"
#include "frame/clock.h"
#include "frame/env.h"
#include "frame/exchange_time.h"
#include "frame/host_files.h"

namespace {

bool local_now(struct tm* t) {
  vx::Env* env = vx::Env::Default();
  return env->LocalTime(env->Now(), t);
}

int marker(tagCALCINFO* ci, const char* file_name) {
  char path[vx::kPathCap];
  bool exists = vx::host_file_path(path, file_name) && vx::Env::Default()->PathExists(path);
  vx::set_last(ci, exists ? 1.0f : 0.0f);
  return vx::last_index(ci);
}

}  // namespace

// systime reads the machine's own wall clock: it names no market.
VX_EXPORT systime(tagCALCINFO* ci) {
  struct tm t {};
  local_now(&t);
  vx::set_last(ci, vx::systime_value(t.tm_hour, t.tm_min, t.tm_sec));
  return vx::last_index(ci);
}

// The minute of the exchange's trading day, on the exchange's clock.
VX_EXPORT minutes(tagCALCINFO* ci) {
  const vx::CivilTime t = vx::bar_time_fields(vx::exchange_now());
  vx::set_last(ci, vx::trading_minute(t.hour, t.minute));
  return vx::last_index(ci);
}

VX_EXPORT SumSec(tagCALCINFO* ci) { return vx::sum_sec(ci); }

VX_EXPORT is_main_dzh(tagCALCINFO* ci) { return marker(ci, "主程序.txt"); }

VX_EXPORT is_HK_dzh(tagCALCINFO* ci) { return marker(ci, "港股通.txt"); }

VX_EXPORT msg(tagCALCINFO*) { return 0; }
