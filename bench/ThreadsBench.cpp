// Packing with one thread against two (the archive's ordered AddFiles, compression on) for a
// Skyrim SE BSA, a general BA2 and a texture BA2, with the page faults of each run; and what
// ShareData costs on a corpus full of duplicates next to a plain MD5 pass over the same files.
//
//   vesk_threads_bench [megabytes per corpus, default 300]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "archive/BSArchive.h"
#include "archive/DDS.h"
#include "archive/Digest.h"
#include "bench/BenchSupport.h"
#include "platform/File.h"

namespace vesk::bench {
namespace {

namespace fs = std::filesystem;

// A generated folder and what the benchmark needs to pack it. Each path in Files must start with
// Root, because Pack makes archive names by cutting off that many characters. Bytes is the sum of
// the file sizes, and the texture and duplicate generators also use it to decide when to stop.
struct TCorpus {
  fs::path Root;
  std::vector<std::string> Files;  // full paths
  std::uint64_t Bytes = 0;
};

void WriteFile(const fs::path& path, const std::vector<std::uint8_t>& data) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

// MakeCorpus hands back names below the root, so they are joined to it here, and the sizes are
// read back from the disk.
TCorpus TextCorpus(const fs::path& root, std::uint64_t bytes) {
  TCorpus corpus{root, {}, 0};
  for (const std::string& name : MakeCorpus(root, bytes)) {
    corpus.Files.push_back((root / name).string());
    corpus.Bytes += fs::file_size(corpus.Files.back());
  }
  return corpus;
}

// Block-compressed pixels drawn from a small palette of blocks with some noise: about as
// compressible as real DXT data.
std::vector<std::uint8_t> MakePixels(std::size_t size, std::uint32_t seed) {
  // The generator depends on the seed alone, so a texture has the same pixels in every run of one
  // build.
  std::mt19937 rng(seed);
  std::vector<std::uint64_t> palette(256);
  // The first half is widened to 64 bits before the shift; shifting a 32-bit value by 32 would be
  // undefined.
  for (auto& block : palette) block = std::uint64_t{rng()} << 32 | rng();
  std::vector<std::uint8_t> pixels(size);
  // Fills whole 8-byte blocks only. A remainder of fewer than 8 bytes would stay zero, but the
  // sizes MakeDDS asks for are multiples of 8.
  for (std::size_t at = 0; at + 8 <= size; at += 8) {
    // About one block in four is fresh noise and the rest repeat one of the 256 palette entries,
    // which is what gives the compressor something to find.
    const std::uint64_t block =
        rng() % 4 == 0 ? std::uint64_t{rng()} << 32 | rng() : palette[rng() % palette.size()];
    for (int i = 0; i < 8; ++i) pixels[at + i] = static_cast<std::uint8_t>(block >> (8 * i));
  }
  return pixels;
}

std::vector<std::uint8_t> MakeDDS(std::uint32_t side, bool dxt5, std::uint32_t seed) {
  // Counts levels down to 1x1: a side of 1024 shifted right by 10 is 1 and by 11 is 0, so it gets
  // 11 levels, and 2048 gets 12.
  std::uint32_t mips = 1;
  while ((side >> mips) != 0) ++mips;
  // Sums the bytes of the whole mip chain. For DXT1 at side 1024 the top level takes 1024 * 1024 *
  // 4 / 8 = 524288 bytes; its 2x2 and 1x1 levels would come to 2 and 0, and are raised to one
  // block of 8.
  std::size_t pixels = 0;
  for (std::uint32_t i = 0; i < mips; ++i)
    pixels += std::max<std::size_t>(std::size_t{side >> i} * (side >> i) * (dxt5 ? 8 : 4) / 8, 8);
  // The 4-byte magic and the 124-byte header. Fields not set below stay zero.
  std::vector<std::uint8_t> file(128);
  // Writes the value low byte first, as DDS stores it, whatever the byte order of the machine.
  auto put = [&](std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  };
  put(0, MakeMagic("DDS "));
  put(4, 124);
  put(12, side);
  put(16, side);
  put(28, mips);
  put(76, 32);
  put(80, 0x4);
  put(84, dxt5 ? MakeMagic("DXT5") : MakeMagic("DXT1"));
  const auto data = MakePixels(pixels, seed);
  file.insert(file.end(), data.begin(), data.end());
  return file;
}

TCorpus TextureCorpus(const fs::path& root, std::uint64_t bytes) {
  TCorpus corpus{root, {}, 0};
  // Size and format follow the index, so the mix repeats every six files: t0 is 2048 DXT5, t1 is
  // 1024 DXT1. The index is also the seed, which keeps the contents different. The total may pass
  // the target by part of the last file.
  for (std::uint32_t i = 0; corpus.Bytes < bytes; ++i) {
    const auto data = MakeDDS(i % 3 == 0 ? 2048 : 1024, i % 2 == 0, i);
    const fs::path path =
        root / ("textures/set" + std::to_string(i % 7)) / ("t" + std::to_string(i) + ".dds");
    WriteFile(path, data);
    corpus.Files.push_back(path.string());
    corpus.Bytes += data.size();
  }
  return corpus;
}

// Every content `copies` times, under different names.
TCorpus DuplicateCorpus(const fs::path& root, std::uint64_t bytes, int copies) {
  TCorpus corpus{root, {}, 0};
  std::mt19937 rng(99);
  // The target is checked between contents and not between copies, so the last content also gets
  // its full number of copies.
  for (std::uint32_t i = 0; corpus.Bytes < bytes; ++i) {
    // Asks for sizes from 10,000 to 609,999 bytes.
    const auto data = MakeTextLike(10'000 + rng() % 600'000, i);
    for (int copy = 0; copy < copies; ++copy) {
      const fs::path path =
          root / ("copy" + std::to_string(copy)) / ("f" + std::to_string(i) + ".pex");
      WriteFile(path, data);
      corpus.Files.push_back(path.string());
      corpus.Bytes += data.size();
    }
  }
  return corpus;
}

struct TPackRun {
  TRunCost Cost;
  std::uintmax_t ArchiveBytes = 0;
};

// Packs the corpus once into `output`, measures that run and deletes the archive again, so the
// next run can use the same path and the disk holds one archive at a time.
TPackRun Pack(TBSArchiveType type, const TCorpus& corpus, const fs::path& output, unsigned threads,
              bool compress, bool share) {
  std::vector<std::string> names;
  // One more than the root's length, to drop the separator too: with root "/tmp/a" the cut is 7,
  // and "/tmp/a/textures/x" becomes "textures/x".
  const std::size_t cut = corpus.Root.string().size() + 1;
  for (const std::string& file : corpus.Files) {
    // The texture kind is given the full paths unchanged; the other kinds get names below the root
    // with backslashes.
    std::string name = type == baFO4dds ? file : file.substr(cut);
    if (type != baFO4dds) std::replace(name.begin(), name.end(), '/', '\\');
    names.push_back(name);
  }
  // Started after the names are built, so the figures cover creating, filling and saving the
  // archive and not the preparation above.
  const TRunMeter meter;
  TBSArchive archive;
  archive.SetCompress(compress);
  archive.SetShareData(share);
  archive.SetDDSInfoProc(GetDDSInfo);
  archive.CreateArchive(output.string(), type, names);
  archive.AddFiles(corpus.Root.string(), corpus.Files, threads);
  archive.Save();
  // Braces evaluate from left to right, so the meter stops before the size is looked up. The size
  // is final only after Save.
  TPackRun run{meter.Stop(), fs::file_size(output)};
  fs::remove(output);
  return run;
}

// Times reading and hashing together, on one thread; the digests themselves are dropped.
double DigestSeconds(const TCorpus& corpus) {
  const TStopwatch watch;
  for (const std::string& file : corpus.Files) DigestData(platform::ReadWholeFile(file));
  return watch.Seconds();
}

// Reads every file once so that no run pays for a cold cache.
void Warm(const TCorpus& corpus) {
  for (const std::string& file : corpus.Files) platform::ReadWholeFile(file);
}

double MiB(std::uint64_t bytes) {
  return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

}  // namespace
}  // namespace vesk::bench

int main(int argc, char** argv) {
  using namespace vesk;
  using namespace vesk::bench;
  HandleOptions(argc, argv,
                "vesk_threads_bench [MiB per corpus, default 300]\n"
                "Packs text and texture corpora with one thread and with two, and times sharing "
                "of identical contents.");
  // Text that does not start with a number reads as 0, which leaves the texture and duplicate
  // corpora empty.
  const std::uint64_t megabytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 300;
  const std::uint64_t bytes = megabytes << 20;
  const fs::path work = fs::temp_directory_path() / "vesk-threads-bench";
  fs::create_directories(work);

  std::printf("Generating corpora of %llu MiB each in %s ...\n",
              static_cast<unsigned long long>(megabytes), work.string().c_str());
  const TCorpus text = TextCorpus(work / "text", bytes);
  const TCorpus textures = TextureCorpus(work / "textures", bytes);
  // The headings printed below say "4 times", so they must change along with this count.
  const TCorpus duplicates = DuplicateCorpus(work / "duplicates", bytes, 4);

  std::printf(
      "\nCompression on; AddFiles on 1 thread and on 2 (read and compress in parallel, write in "
      "order)\n");
  std::printf("%-16s %6s %7s %8s %10s %10s %8s %11s %11s\n", "archive", "files", "MiB in",
              "MiB out", "1 thread s", "2 thread s", "speed-up", "1t faults", "2t faults");
  struct TKind {
    const char* Name;
    TBSArchiveType Type;
    const TCorpus* Corpus;
  };
  for (const TKind& kind :
       {TKind{"Skyrim SE BSA", baSSE, &text}, TKind{"general BA2", baFO4, &text},
        TKind{"texture BA2", baFO4dds, &textures}}) {
    // Repeated for each kind, since work on another corpus may have pushed these files out of the
    // cache. Without it the one-thread run would pay for the reads and flatter the two-thread run
    // after it.
    Warm(*kind.Corpus);
    const fs::path output = work / "out.archive";
    const TPackRun one = Pack(kind.Type, *kind.Corpus, output, 1, true, false);
    const TPackRun two = Pack(kind.Type, *kind.Corpus, output, 2, true, false);
    std::printf("%-16s %6zu %7.1f %8.1f %10.2f %10.2f %7.2fx %11ld %11ld\n", kind.Name,
                kind.Corpus->Files.size(), MiB(kind.Corpus->Bytes), MiB(one.ArchiveBytes),
                one.Cost.Seconds, two.Cost.Seconds, one.Cost.Seconds / two.Cost.Seconds,
                one.Cost.MinorFaults + one.Cost.MajorFaults,
                two.Cost.MinorFaults + two.Cost.MajorFaults);
  }
  std::printf("(faults: minor + major page faults of the run)\n");

  std::printf(
      "\nShareData on %zu files, %.1f MiB, every content 4 times (general BA2, compression off)\n",
      duplicates.Files.size(), MiB(duplicates.Bytes));
  Warm(duplicates);
  const double md5 = DigestSeconds(duplicates);
  // Both runs use one thread and no compression, so ShareData is the only setting that differs
  // between them.
  const TPackRun plain = Pack(baFO4, duplicates, work / "out.archive", 1, false, false);
  const TPackRun shared = Pack(baFO4, duplicates, work / "out.archive", 1, false, true);
  std::printf("%-34s %10s %10s %10s\n", "", "seconds", "MiB out", "faults");
  std::printf("%-34s %10.2f %10s %10s\n", "read + MD5 of every file", md5, "-", "-");
  for (const auto& [what, run] :
       {std::pair{"pack, ShareData off", &plain}, std::pair{"pack, ShareData on", &shared}})
    std::printf("%-34s %10.2f %10.1f %10ld\n", what, run->Cost.Seconds, MiB(run->ArchiveBytes),
                run->Cost.MinorFaults + run->Cost.MajorFaults);
  std::printf("ShareData on costs %.2f s over off; an MD5 pass alone is %.2f s\n",
              shared.Cost.Seconds - plain.Cost.Seconds, md5);

  std::printf("\nPeak RSS of this process: %.1f MiB\n", PeakRssMiB());
  fs::remove_all(work);
  return 0;
}
