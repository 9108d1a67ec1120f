// Small helpers the benchmark programs share.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace th {

// A monotonic clock in microseconds (QueryPerformanceCounter).
double now_us();

// The median of the values (the upper one of the middle two).
double median(std::vector<double> values);

// True when the program was started with --full: whole-market sweeps of
// every security, as many rounds as the reference figures were taken with.
// Without it a program sweeps fewer securities or rounds where the ratio it
// prints stays the same, so that all of them end within minutes.
bool full_run(int argc, char** argv);

// The time per call of sweeps measured round after round in one run, each
// sweep making the same number of calls, call i for the i-th security. In
// a round the sweeps take turns every few calls, in an order that rotates
// from turn to turn, so a change of the machine's speed (other work beside
// it) weighs on every sweep alike.
class SweepTimer {
 public:
  // `calls`: the calls each sweep makes.
  SweepTimer(int sweeps, int calls);

  // Times one round of the sweeps (as many as given to the constructor):
  // sweeps[k](i) makes call i of sweep k.
  void round(const std::vector<std::function<void(int)>>& sweeps);

  // The median over the rounds of sweep k's time per call, in µs.
  double median_us(int k) const;

 private:
  int calls_;
  std::vector<std::vector<double>> per_call_us_;
};

// Prints a whole-market sweep's line against its file work alone (the same
// open, read and close of the call's file as its floor, without the
// settings reads), measured in the same run: "<sweep>, against its file
// work alone: call=..us file=..us ratio=R target=T".
void print_against_file_work(const std::string& sweep, double call_us, double file_us,
                             double target = 1.5);

// Waits until the files written so far are over 2 s old. A kept copy of a
// file written less than 2 s before is confirmed by reading the file again
// at each call (its times may not show a later write); a sweep timed right
// after writing its files would time that reading, not the sweeps the host
// makes over files that stand still.
void let_files_settle();

// Appends one entry to VORNEX.log in the current folder with plain calls,
// as the log writer opens the log for each entry: the floor of a call that
// must write one.
void append_log_entry(const char* text);

// One attribute query of the file at path (exists, size, last write time),
// what a call costs at least while the file is kept in memory.
bool query_attributes(const std::string& path);

// Prints a sweep's line against its attribute-query floor: "<sweep>,
// against <floor_note>: call=..us floor=..us ratio=R target=2".
void print_against_attributes(const std::string& sweep, double call_us, double floor_us,
                              const std::string& floor_note = "one attribute query of its file a call");

}  // namespace th
