#pragma once
// Shared pieces of the benchmark programs: timing, page faults, peak memory and a deterministic
// corpus.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vesk::bench {

class TStopwatch {
 public:
  double Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - fStart).count();
  }

 private:
  std::chrono::steady_clock::time_point fStart = std::chrono::steady_clock::now();
};

// Peak resident set size of this process so far, in MiB.
double PeakRssMiB();

// What a run cost: wall and processor seconds, page faults and peak memory. Page faults and peak
// memory do not depend on what else the machine is doing, so they compare across noisy runs.
struct TRunCost {
  double Seconds = 0;
  double UserSeconds = 0;
  double SysSeconds = 0;
  long MinorFaults = 0;
  long MajorFaults = 0;
  double PeakMiB = 0;
  int ExitStatus = 0;  // of a program; -1 when it did not end normally
};

// Measures a stretch of this process: processor time and page faults are the stretch's own, the
// peak is the process's so far (the system keeps no peak per stretch).
class TRunMeter {
 public:
  TRunMeter();
  TRunCost Stop() const;

 private:
  TStopwatch fWatch;
  double fUserSeconds = 0;
  double fSysSeconds = 0;
  long fMinorFaults = 0;
  long fMajorFaults = 0;
};

// Runs a program with the arguments to its end and returns its own figures; its output goes to
// /dev/null unless `keepOutput`. The system counts the resident size this process has when it
// starts the program into the program's peak, so a small process measures best (vesk_run_cost).
TRunCost RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                    bool keepOutput = false);

// Each figure's median over the runs (none empty).
TRunCost MedianCost(const std::vector<TRunCost>& runs);

// The figures on one line: "1.23 s (user 2.01, sys 0.22), 23527 minor + 0 major faults, peak
// 57.0 MiB".
std::string Describe(const TRunCost& cost);

// Writes a deterministic corpus of text-like (compressible) files of 10 KB to 4 MB below
// `root`, in sub-folders, until `totalBytes` are written. Returns the relative file names
// (with "/" separators) in a stable order. Reuses an existing complete corpus.
std::vector<std::string> MakeCorpus(const std::filesystem::path& root, std::uint64_t totalBytes);

// Answers -h/--help with "Usage: <usage>" and ends the program; any other argument that starts
// with "-" is refused the same way on stderr, so no option is ever taken for a folder name.
void HandleOptions(int argc, char** argv, const char* usage);

// The arguments every program takes first: `<program> [work folder] [MB]`. The work folder is
// defaultWorkName in the temporary folder when none is given; the size comes back in bytes.
std::filesystem::path WorkFolderArgument(int argc, char** argv, const std::string& defaultWorkName);
std::uint64_t MegabytesArgument(int argc, char** argv, std::uint64_t defaultMegabytes);

// The working folder and corpus a benchmark program runs on: `<program> [work folder] [corpus MB]`.
struct TBenchCorpus {
  std::filesystem::path Work;
  std::filesystem::path Root;
  std::vector<std::string> Files;  // relative, "/" separators
  std::uint64_t TotalBytes = 0;
};
TBenchCorpus CorpusFromArguments(int argc, char** argv, const std::string& defaultWorkName);

// Contents of corpus files: words and numbers in a seeded sequence.
std::vector<std::uint8_t> MakeTextLike(std::size_t size, std::uint32_t seed);

}  // namespace vesk::bench
