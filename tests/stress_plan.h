// The many-writer stress run: what each writer thread calls, and how the
// results are written down, shared by the worker program (one process of
// the run) and the test that starts the workers and checks the files.
//
// Every writing export is driven by many threads at once on one file of its
// own; every call carries a value (a security code, a day, a series) that
// names its writer and its turn, so the test can tell from the files which
// writes are there and how often.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/callinfo.h"

namespace stress {

enum class Job {
  kBlockEnd,     // save2blk, own codes into block 1, at the end
  kBlockFront,   // save2blk, own codes into block 2, at the front
  kBlockRemove,  // del2blk, own codes out of block 3 (listed beforehand)
  kDataDays,     // savedata, own days into data set 12 of 600000
  kDataSameDay,  // savedata, one day for everybody, data set 14 of 600000
  kSaveS,        // saveS, a whole series of one value into data set 13 of 600000
  kFB,           // FB on a growing tick series of 600000
  kClearAlarm,   // ClearAlarm on the alert file
  kSave2Mt4,     // Save2Mt4, five day bars of one close for 600000
};
constexpr Job kJobs[] = {Job::kBlockEnd,    Job::kBlockFront, Job::kBlockRemove,
                         Job::kDataDays,    Job::kDataSameDay, Job::kSaveS,
                         Job::kFB,          Job::kClearAlarm, Job::kSave2Mt4};
const char* job_name(Job j);

// Calls of each writer thread for each job.
constexpr int kCallsPerThread = 12;

// The writer of one call: process, thread and turn.
struct Turn {
  int proc, thread, call;
};

// A number that names the turn, distinct for every turn of a run (at most
// 100 threads and 100 calls a thread): also the value a call stores.
inline int turn_id(const Turn& t) { return 1 + t.proc * 10000 + t.thread * 100 + t.call; }
// The security code of a turn in the block jobs: 6 digits, distinct.
std::string turn_code(const Turn& t);
// The day of a turn in kDataDays (a whole day, seconds since 1970).
int32_t turn_day(const Turn& t);

// First day of the bars of every job.
constexpr int32_t kFirstDay = 1704153600;  // 2024-01-02 00:00 UTC
// Bars of the tick series that FB sums (turn t uses the first
// 1 + t.call % kTickBars of them).
constexpr int kTickBars = 20;
std::vector<QuoteBar> tick_bars();

// The outcome of one call as the worker writes it down: one line
// "<job> <ok|refused> <turn id>".
struct Outcome {
  Job job;
  bool ok;
  int id;
};
std::string format_outcome(const Outcome& o);
bool parse_outcome(const std::string& line, Outcome* o);

using ExportFn = int(__stdcall*)(tagCALCINFO*);
// Resolves the exports a job calls by their decorated names.
using Resolver = ExportFn (*)(const char* decorated);

enum class TurnResult {
  kOk,       // the export returned its success value and wrote what it should
  kRefused,  // the export returned -1
  kWrong,    // anything else: a failure of the run (described in *error)
};
// Makes the call of one turn of a job.
TurnResult run_turn(Resolver resolve, Job job, const Turn& t, std::string* error);

}  // namespace stress
