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

// The code of the i-th security of a whole-market sweep: "600000" + i, six
// digits.
std::string sweep_code(int i);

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
// work alone: call=..us file=..us ratio=R target=1.5".
void print_against_file_work(const std::string& sweep, double call_us, double file_us);

}  // namespace th
