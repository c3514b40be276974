// Figures for the Skyrim-family writer: laying out a large list, adding to it, packing a corpus
// uncompressed against a plain copy of the same bytes, page faults and peak memory.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "archive/BSArchive.h"
#include "bench/BenchSupport.h"

namespace fs = std::filesystem;
using namespace vesk;
using vesk::bench::Describe;
using vesk::bench::TRunCost;
using vesk::bench::TRunMeter;
using vesk::bench::TStopwatch;

namespace {

// The folder count stays at 1000 once the list is that long, so longer lists mean fuller folders:
// 25 files each for 25,000 names, 200 for 200,000.
std::vector<std::string> LargeList(std::size_t count) {
  std::vector<std::string> names;
  names.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    names.push_back("meshes\\set" + std::to_string(i % 1000) + "\\part" + std::to_string(i) +
                    ".nif");
  return names;
}

// Lays out `count` entries, then adds one small file to each (in list order).
void LayoutAndAdd(const fs::path& dir, std::size_t count) {
  auto names = LargeList(count);
  TBSArchive archive;
  const TRunMeter layout;
  archive.CreateArchive((dir / "large.bsa").string(), baSSE, names);
  const TRunCost layoutCost = layout.Stop();
  const std::vector<std::uint8_t> data(16, 'x');
  // A second meter, started after the layout is done and the data made, keeps the cost of adding
  // apart from that of CreateArchive.
  const TRunMeter adding;
  for (const auto& name : names) archive.AddFile(name, data);
  const TRunCost addCost = adding.Stop();
  // Outside both meters, so closing the archive counts in neither figure.
  archive.Close();
  std::printf(
      "  %7zu entries (%.2f us per AddFile)\n    CreateArchive: %s\n    AddFile all:   %s\n", count,
      addCost.Seconds * 1e6 / static_cast<double>(count), Describe(layoutCost).c_str(),
      Describe(addCost).c_str());
}

// Joins all corpus files into one output file through the shell, as the plain copy that packing is
// compared with. The names are passed separated by zero bytes, so spaces in them do no harm. The
// time includes starting the shell, find and sort.
double TimeCat(const fs::path& corpus, const fs::path& output) {
  const std::string command = "cd '" + corpus.string() +
                              "' && find . -type f -print0 | sort -z | xargs -0 cat > '" +
                              output.string() + "'";
  TStopwatch watch;
  if (std::system(command.c_str()) != 0) std::cerr << "cat failed\n";
  return watch.Seconds();
}

// Converting the names happens before the meter starts. Creating, adding and saving are all
// measured, while the archive's destruction is not, since Stop is evaluated before the locals are
// destroyed.
TRunCost Pack(const fs::path& corpus, const std::vector<std::string>& files,
              const fs::path& output) {
  std::vector<std::string> names;
  for (std::string name : files) {
    std::replace(name.begin(), name.end(), '/', '\\');
    names.push_back(name);
  }
  const TRunMeter meter;
  TBSArchive archive;
  archive.CreateArchive(output.string(), baFO3, names);
  for (const auto& file : files) archive.AddFile(corpus.string(), (corpus / file).string());
  archive.Save();
  return meter.Stop();
}

// Sorts its own copy; for the five rounds used here it returns index 2, the third smallest.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  vesk::bench::HandleOptions(
      argc, argv,
      "vesk_pack_bench [work folder] [corpus MB, default 300]\n"
      "Packs a generated corpus into an uncompressed BSA against a plain copy, then lays out "
      "large file lists.");
  const auto [work, corpus, files, total] =
      vesk::bench::CorpusFromArguments(argc, argv, "vesk-pack-bench");

  std::printf("Packing %zu files, %.1f MB, uncompressed BSA v104 (warm cache):\n", files.size(),
              total / 1e6);
  TimeCat(corpus, work / "warm.bin");  // warms the page cache for both
  std::vector<double> cats;
  std::vector<TRunCost> packs;
  // Copy and pack take turns, so a change in the machine's load during the benchmark tends to
  // affect both medians alike.
  for (int round = 0; round < 5; ++round) {
    cats.push_back(TimeCat(corpus, work / "cat.bin"));
    packs.push_back(Pack(corpus, files, work / "pack.bsa"));
  }
  const double cat = Median(cats);
  const TRunCost pack = vesk::bench::MedianCost(packs);
  std::printf("  median of 5: cat %.3f s (%.0f MB/s), pack %.3f s (%.0f MB/s), pack/cat %.2fx\n",
              cat, total / 1e6 / cat, pack.Seconds, total / 1e6 / pack.Seconds, pack.Seconds / cat);
  std::printf("  pack, each figure's median: %s\n", Describe(pack).c_str());
  // Must be printed before the large lists are laid out: the process peak never falls, so
  // afterwards it could show their memory instead of the packing's.
  std::printf("  peak RSS after packing: %.1f MiB (largest file %.1f MB)\n",
              vesk::bench::PeakRssMiB(), [&] {
                std::uintmax_t largest = 0;
                for (const auto& f : files) largest = std::max(largest, fs::file_size(corpus / f));
                return largest / 1e6;
              }());
  fs::remove(work / "warm.bin");
  fs::remove(work / "cat.bin");
  fs::remove(work / "pack.bsa");

  std::printf("Large lists:\n");
  // The count doubles at each step, so a cost per AddFile that grows with the length of the list
  // shows up in the microseconds printed.
  for (std::size_t count : {25'000u, 50'000u, 100'000u, 200'000u}) LayoutAndAdd(work, count);
  return 0;
}
