// Runs a program once and prints what the run cost, from the system's own accounting of the
// finished child: for scripts that compare builds by page faults and peak memory, which do not
// depend on what else the machine is doing, and by time on an idle machine.
//   vesk_run_cost <program> [argument ...]
// prints one line: wall=<s> user=<s> sys=<s> minflt=<n> majflt=<n> peak_mib=<MiB> exit=<status>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"

int main(int argc, char** argv) {
  // Only the first argument can be an option of this program: the rest belong to the program run.
  vesk::bench::HandleOptions(
      argc < 2 ? argc : 2, argv,
      "vesk_run_cost <program> [argument ...]\n"
      "Runs the program (its output thrown away) and prints wall, user and "
      "sys seconds, minor and major page faults, peak memory and exit status.");
  if (argc < 2) {
    std::fprintf(stderr, "Usage: vesk_run_cost <program> [argument ...]\n");
    return 2;
  }
  const vesk::bench::TRunCost cost =
      vesk::bench::RunProgram(argv[1], std::vector<std::string>(argv + 2, argv + argc));
  std::printf("wall=%.3f user=%.3f sys=%.3f minflt=%ld majflt=%ld peak_mib=%.1f exit=%d\n",
              cost.Seconds, cost.UserSeconds, cost.SysSeconds, cost.MinorFaults, cost.MajorFaults,
              cost.PeakMiB, cost.ExitStatus);
  return cost.ExitStatus == 0 ? 0 : 1;
}
