/*
 * Turns a job and a turn into one call of an export and judges what came back. plan_of picks the
 * arguments, the export's name and the values that mean success; run_turn resolves the name, makes
 * the call and compares. Values derived from the turn go into most calls, so stored data can be
 * traced to its writer. The outcome functions write and read one text line and have to change
 * together.
 */
#include "tests/stress_plan.h"

#include <cstdio>
#include <cstring>

#include "host/call.h"

namespace stress {

// parse_outcome matches these names as single words of at most 31 characters, so each must be
// distinct and free of blanks.
const char* job_name(Job j) {
  switch (j) {
    case Job::kBlockEnd: return "block_end";
    case Job::kBlockFront: return "block_front";
    case Job::kBlockRemove: return "block_remove";
    case Job::kDataDays: return "data_days";
    case Job::kDataSameDay: return "data_same_day";
    case Job::kSaveS: return "saveS";
    case Job::kFB: return "FB";
    case Job::kClearAlarm: return "ClearAlarm";
    case Job::kSave2Mt4: return "Save2Mt4";
  }
  return "?";
}

// Process 3, thread 2, call 5 gives 630205, one number below 600000 + turn_id. Six digits hold for
// processes 0 to 39.
std::string turn_code(const Turn& t) {
  return std::to_string(600000 + t.proc * 10000 + t.thread * 100 + t.call);
}

// Process 3, thread 3, call 11 lies 303 * 12 + 11 = 3647 days after kFirstDay. Beyond 5131 days
// the sum no longer fits an int32_t.
int32_t turn_day(const Turn& t) {
  return kFirstDay + ((t.proc * 100 + t.thread) * kCallsPerThread + t.call) * 86400;
}

std::vector<QuoteBar> tick_bars() {
  std::vector<float> closes(kTickBars, 10.0f);
  std::vector<QuoteBar> bars = th::spaced_bars(kFirstDay + 9 * 3600, 3, closes);
  for (int i = 0; i < kTickBars; ++i) bars[i].volume = 100.0f + 7.0f * i;
  return bars;
}

std::string format_outcome(const Outcome& o) {
  return std::string(job_name(o.job)) + (o.ok ? " ok " : " refused ") + std::to_string(o.id);
}

bool parse_outcome(const std::string& line, Outcome* o) {
  char name[32], what[16];
  int id = 0;
  if (std::sscanf(line.c_str(), "%31s %15s %d", name, what, &id) != 3) return false;
  for (Job j : kJobs) {
    if (std::strcmp(name, job_name(j)) != 0) continue;
    o->job = j;
    // *o is filled in before the word is judged, so it may be changed even when the result is
    // false.
    o->ok = std::strcmp(what, "ok") == 0;
    o->id = id;
    return o->ok || std::strcmp(what, "refused") == 0;
  }
  return false;
}

namespace {

// The call of a turn: its record, the export and the return value of success.
struct Plan {
  th::Call call;
  const char* fn;
  int success;
  float last_result;  // what the last slot must hold after a success (NaN: not checked)
};

Plan plan_of(Job job, const Turn& t) {
  // A float holds whole numbers exactly up to 16777216, so an id read back from a file still names
  // its turn.
  const float id = static_cast<float>(turn_id(t));
  const float nan = __builtin_nanf("");
  switch (job) {
    case Job::kBlockEnd:
    case Job::kBlockFront: {
      th::Call c(th::daily_bars(kFirstDay, {10, 11, 12}));
      c.code(turn_code(t)).number(1).arg2(job == Job::kBlockEnd ? 1 : 2);
      if (job == Job::kBlockFront) c.arg3(1);
      return {c, "_save2blk@4", 2, nan};
    }
    case Job::kBlockRemove: {
      th::Call c(th::daily_bars(kFirstDay, {10, 11, 12}));
      c.code(turn_code(t)).number(1).arg2(3);
      return {c, "_del2blk@4", 0, nan};
    }
    case Job::kDataDays:
    case Job::kDataSameDay: {
      th::Call c(th::daily_bars(job == Job::kDataDays ? turn_day(t) : kFirstDay, {10}));
      c.number(id).arg2(job == Job::kDataDays ? 12 : 14);
      return {c, "_savedata@4", 0, id};
    }
    case Job::kSaveS: {
      th::Call c(th::daily_bars(kFirstDay, std::vector<float>(10, 10.0f)));
      // All ten slots carry the same id; a series mixed from two calls would show unequal values.
      c.series(std::vector<float>(10, id), 0).arg2(13);
      return {c, "_saveS@4", 0, id};
    }
    case Job::kFB: {
      std::vector<QuoteBar> bars = tick_bars();
      // Call 0 passes one bar and must return 0; call 11 passes twelve and must return 11.
      bars.resize(1 + t.call % kTickBars);
      int n = static_cast<int>(bars.size());
      th::Call c(bars);
      c.period(period::kTick).number(1).arg2(1);
      return {c, "_FB@4", n - 1, nan};
    }
    case Job::kClearAlarm: {
      th::Call c(th::daily_bars(kFirstDay, {10}));
      return {c, "_ClearAlarm@4", 0, nan};
    }
    case Job::kSave2Mt4: {
      th::Call c(th::daily_bars(kFirstDay, std::vector<float>(5, id)));
      c.period(period::kDay);
      return {c, "_Save2Mt4@4", 0, nan};
    }
  }
  return {th::Call(), "", 0, nan};
}

}  // namespace

// *error is written only along with kWrong.
TurnResult run_turn(Resolver resolve, Job job, const Turn& t, std::string* error) {
  Plan p = plan_of(job, t);
  ExportFn fn = resolve(p.fn);
  if (!fn) {
    *error = std::string("no export ") + p.fn;
    return TurnResult::kWrong;
  }
  int rc = fn(p.call.record());
  if (rc == -1) return TurnResult::kRefused;
  std::string what = std::string(job_name(job)) + " turn " + std::to_string(turn_id(t));
  if (rc != p.success) {
    *error = what + " returned " + std::to_string(rc);
    return TurnResult::kWrong;
  }
  const std::vector<float>& r = p.call.result();
  float last = r.empty() ? 0 : r.back();
  // NaN is unequal to itself, so the first comparison skips jobs whose last slot is not checked.
  if (p.last_result == p.last_result && last != p.last_result) {
    *error = what + " wrote " + std::to_string(last);
    return TurnResult::kWrong;
  }
  if (job == Job::kBlockEnd || job == Job::kBlockFront) {
    // Written as a negation so that a NaN count fails too; an empty result counts as 0 and fails
    // as well.
    if (!(last >= 1)) {  // the block's count after the add
      *error = what + " reported a count of " + std::to_string(last);
      return TurnResult::kWrong;
    }
  }
  return TurnResult::kOk;
}

}  // namespace stress
