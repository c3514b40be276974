// Writes the corpus the benchmark programs pack (or finds it complete already), for scripts that
// run vesk-archive on it themselves, and prints its file count and size.
//   vesk_bench_corpus <folder> [MB, default 300]
#include <cstdio>

#include "bench/BenchSupport.h"

int main(int argc, char** argv) {
  vesk::bench::HandleOptions(argc, argv,
                             "vesk_bench_corpus <folder> [MB, default 300]\n"
                             "Writes the benchmarks' corpus into <folder>/corpus.");
  if (argc < 2) {
    std::fprintf(stderr, "Usage: vesk_bench_corpus <folder> [MB, default 300]\n");
    return 2;
  }
  const vesk::bench::TBenchCorpus corpus =
      vesk::bench::CorpusFromArguments(argc, argv, "vesk-bench-corpus");
  std::printf("%zu files, %.1f MB\n", corpus.Files.size(),
              static_cast<double>(corpus.TotalBytes) / 1e6);
  return 0;
}
