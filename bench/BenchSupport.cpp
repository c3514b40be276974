/*
 * Support code for the benchmark programs: it measures what a stretch of this process or a whole
 * child program costs, and generates the files they work on. Both kinds of measurement take their
 * figures from the system's rusage accounting and end in a TRunCost, which MedianCost condenses
 * over several runs and Describe prints. The corpus side turns the command line into a work folder
 * and a size, then has MakeCorpus write or reuse the files. Fixed seeds drive the generators, so a
 * later run can rebuild the same list of names without reading the folder.
 */
#include "bench/BenchSupport.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string_view>
#include <type_traits>

namespace vesk::bench {

namespace {

double Seconds(const timeval& time) {
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

// Linux reports ru_maxrss in KiB, so 58,368 becomes 57.0 MiB.
double MiBOfKiB(long kib) {
  return static_cast<double>(kib) / 1024.0;
}

rusage OwnUsage() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage;
}

}  // namespace

double PeakRssMiB() {
  return MiBOfKiB(OwnUsage().ru_maxrss);
}

// fWatch has started by its own initializer before this body runs, so wall time includes the first
// getrusage call.
TRunMeter::TRunMeter() {
  const rusage usage = OwnUsage();
  fUserSeconds = Seconds(usage.ru_utime);
  fSysSeconds = Seconds(usage.ru_stime);
  fMinorFaults = usage.ru_minflt;
  fMajorFaults = usage.ru_majflt;
}

// The starting figures stay untouched, so a second call measures from construction again, not from
// the first Stop.
TRunCost TRunMeter::Stop() const {
  const rusage usage = OwnUsage();
  TRunCost cost;
  cost.Seconds = fWatch.Seconds();
  cost.UserSeconds = Seconds(usage.ru_utime) - fUserSeconds;
  cost.SysSeconds = Seconds(usage.ru_stime) - fSysSeconds;
  cost.MinorFaults = usage.ru_minflt - fMinorFaults;
  cost.MajorFaults = usage.ru_majflt - fMajorFaults;
  cost.PeakMiB = MiBOfKiB(usage.ru_maxrss);
  return cost;
}

TRunCost RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                    bool keepOutput) {
  // Started before the fork, so wall time includes creating the process and loading the program.
  const TStopwatch watch;
  std::fflush(stdout);  // the child must not print what this process has not printed yet
  // execv wants non-const pointers, hence the casts. They point into `program` and `arguments`,
  // which outlive their use here, and the list is built before the fork so that the child need not
  // allocate.
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    // The child leaves through _exit, which skips the exit handlers and stdio buffers inherited
    // from this process. Status 126 means the output could not be redirected, 127 that execv
    // failed.
    if (!keepOutput && (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)))
      _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
  }
  TRunCost cost;
  // Stays -1, with the other figures at zero, when fork or wait4 fails; only the wall time is
  // filled in then.
  cost.ExitStatus = -1;
  int status = 0;
  rusage usage{};
  // wait4 reports on this one child, whereas RUSAGE_CHILDREN would add up all the children waited
  // for so far.
  if (child > 0 && wait4(child, &status, 0, &usage) == child) {
    cost.ExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    cost.UserSeconds = Seconds(usage.ru_utime);
    cost.SysSeconds = Seconds(usage.ru_stime);
    cost.MinorFaults = usage.ru_minflt;
    cost.MajorFaults = usage.ru_majflt;
    cost.PeakMiB = MiBOfKiB(usage.ru_maxrss);
  }
  cost.Seconds = watch.Seconds();
  return cost;
}

// Each figure is sorted by itself, so the result may mix figures of different runs. With an even
// count the upper middle value is taken: four runs give index 2. `runs` must hold at least one
// entry.
TRunCost MedianCost(const std::vector<TRunCost>& runs) {
  const auto median = [&](auto figure) {
    std::vector<std::remove_cvref_t<decltype(runs[0].*figure)>> values;
    for (const TRunCost& run : runs) values.push_back(run.*figure);
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  };
  TRunCost cost;
  cost.Seconds = median(&TRunCost::Seconds);
  cost.UserSeconds = median(&TRunCost::UserSeconds);
  cost.SysSeconds = median(&TRunCost::SysSeconds);
  cost.MinorFaults = median(&TRunCost::MinorFaults);
  cost.MajorFaults = median(&TRunCost::MajorFaults);
  cost.PeakMiB = median(&TRunCost::PeakMiB);
  cost.ExitStatus = median(&TRunCost::ExitStatus);
  return cost;
}

std::string Describe(const TRunCost& cost) {
  char line[200];
  std::snprintf(line, sizeof line,
                "%.3f s (user %.2f, sys %.2f), %ld minor + %ld major faults, peak %.1f MiB",
                cost.Seconds, cost.UserSeconds, cost.SysSeconds, cost.MinorFaults, cost.MajorFaults,
                cost.PeakMiB);
  return line;
}

std::vector<std::uint8_t> MakeTextLike(std::size_t size, std::uint32_t seed) {
  static const char* const kWords[] = {"iron ",  "sword ",  "dragon ", "0.25 ", "\r\n",
                                       "mead ",  "bucket ", "skyrim ", "1024 ", "whiterun ",
                                       "armor ", "potion ", "12.5 ",   "\t",    "vesk "};
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> out;
  out.reserve(size);
  while (out.size() < size) {
    const char* word = kWords[rng() % std::size(kWords)];
    for (const char* c = word; *c && out.size() < size; ++c)
      out.push_back(static_cast<std::uint8_t>(*c));
    if (rng() % 8 == 0) out.push_back(static_cast<std::uint8_t>(rng()));  // some entropy
  }
  return out;
}

// The marker lies beside the root, "corpus.complete" for "corpus", so it is not among the corpus
// files. With the marker present the loop still runs, but only to work out the names.
std::vector<std::string> MakeCorpus(const std::filesystem::path& root, std::uint64_t totalBytes) {
  std::mt19937 rng(1234);
  std::vector<std::string> names;
  const std::filesystem::path marker =
      root.parent_path() / (root.filename().string() + ".complete");
  const bool reuse = std::filesystem::exists(marker);
  std::uint64_t written = 0;
  for (int i = 0; written < totalBytes; ++i) {
    // About one file in eight draws from the wide range, up to 4,009,999 bytes; the others end at
    // 409,999.
    const std::size_t size = 10'000 + rng() % (rng() % 8 == 0 ? 4'000'000 : 400'000);
    // For i = 40 this gives "folder3/sub0/file40.pex".
    const std::string name = "folder" + std::to_string(i % 37) + "/sub" + std::to_string(i % 5) +
                             "/file" + std::to_string(i) + (i % 3 == 0 ? ".nif" : ".pex");
    names.push_back(name);
    written += size;
    if (reuse) continue;
    const auto path = root / name;
    std::filesystem::create_directories(path.parent_path());
    // The contents have a generator of their own, seeded with i, so skipping them on reuse leaves
    // the sequence of sizes unchanged.
    const auto data = MakeTextLike(size, static_cast<std::uint32_t>(i));
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()),
               static_cast<std::streamsize>(data.size()));
  }
  // Written last, so a run that was interrupted leaves no marker and the next one writes the files
  // again.
  if (!reuse) std::ofstream(marker) << "ok";
  return names;
}

void HandleOptions(int argc, char** argv, const char* usage) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "-h" || argument == "--help") {
      std::printf("Usage: %s\n", usage);
      std::exit(0);
    }
    if (argument.starts_with("-")) {
      std::fprintf(stderr, "Unknown option %s\nUsage: %s\n", argv[i], usage);
      std::exit(2);
    }
  }
}

std::filesystem::path WorkFolderArgument(int argc, char** argv,
                                         const std::string& defaultWorkName) {
  return argc > 1 ? std::filesystem::path(argv[1])
                  : std::filesystem::temp_directory_path() / defaultWorkName;
}

// Megabytes are decimal: 300 becomes 300,000,000 bytes. std::stoull throws when the argument does
// not start with a number.
std::uint64_t MegabytesArgument(int argc, char** argv, std::uint64_t defaultMegabytes) {
  return (argc > 2 ? std::stoull(argv[2]) : defaultMegabytes) * 1'000'000ull;
}

TBenchCorpus CorpusFromArguments(int argc, char** argv, const std::string& defaultWorkName) {
  TBenchCorpus corpus;
  corpus.Work = WorkFolderArgument(argc, argv, defaultWorkName);
  const std::uint64_t bytes = MegabytesArgument(argc, argv, 300);
  std::filesystem::create_directories(corpus.Work);
  corpus.Root = corpus.Work / "corpus";
  std::printf("Corpus of %.0f MB in %s\n", static_cast<double>(bytes) / 1e6, corpus.Root.c_str());
  corpus.Files = MakeCorpus(corpus.Root, bytes);
  // Summed from the disk because the last file is written whole, which takes the corpus past the
  // size asked for.
  for (const auto& file : corpus.Files)
    corpus.TotalBytes += std::filesystem::file_size(corpus.Root / file);
  return corpus;
}

}  // namespace vesk::bench
