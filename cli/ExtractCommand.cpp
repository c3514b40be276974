// vesk-archive extract <archive> <folder> [--threads N]: every file of the archive below the
// folder. Stored names come from strangers: one that would land outside the folder, pass
// through a link inside it, or (on Windows) name a device is refused.
#include <tbb/task_arena.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "archive/BSArchive.h"
#include "cli/Commands.h"
#include "cli/OutputPath.h"
#include "platform/File.h"
#include "platform/Paths.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace vesk::cli {
namespace {

namespace fs = std::filesystem;

struct TExtractOptions {
  std::string Archive;
  std::string Folder;
  unsigned Threads = 1;
};

bool StderrIsTerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(STDERR_FILENO) != 0;
#endif
}

#ifdef _WIN32
constexpr bool kWindowsNames = true;
#else
constexpr bool kWindowsNames = false;
#endif

// One open, one write and one close per file: the bytes are in a single buffer already.
void WriteWholeFile(const fs::path& target, std::span<const std::uint8_t> data) {
  platform::TFileHandle out(target, platform::TFileMode::fmCreateNoLink);
  if (!out.Write(data.data(), data.size()) || !out.Close())
    throw std::runtime_error("Cannot write " + platform::FromFsPath(target));
}

// Counts finished files, reports failures, and shows progress on a terminal.
class TExtractReport {
 public:
  TExtractReport(std::size_t total, bool showProgress)
      : fTotal(total), fShowProgress(showProgress) {}

  void Fail(const std::string& message) {
    std::lock_guard guard(fMutex);
    ClearProgressLine();
    PrintError(message);
    ++fFailed;
  }
  void FileDone() {
    const std::size_t done = ++fDone;
    if (!fShowProgress) return;
    std::lock_guard guard(fMutex);
    const auto now = std::chrono::steady_clock::now();
    if (done != fTotal && now - fLastShown < std::chrono::milliseconds(100)) return;
    fLastShown = now;
    std::fprintf(stderr, "\rExtracted %zu of %zu files", done, fTotal);
    fProgressShown = true;
  }
  void Finish() {
    if (fProgressShown) std::fputc('\n', stderr);
    if (fFailed > 0)
      throw std::runtime_error(std::to_string(fFailed) + " of " + std::to_string(fTotal) +
                               " files were not extracted");
  }

 private:
  void ClearProgressLine() {
    if (fProgressShown) std::fputc('\n', stderr);
    fProgressShown = false;
  }

  const std::size_t fTotal;
  const bool fShowProgress;
  std::mutex fMutex;
  std::atomic<std::size_t> fDone{0};
  std::size_t fFailed = 0;
  bool fProgressShown = false;
  std::chrono::steady_clock::time_point fLastShown{};
};

void ExtractOne(TBSArchive& archive, const fs::path& folder, const std::string& name,
                TFileRecord record, TExtractReport& report) {
  const TNameVerdict verdict = JudgeStoredName(name, kWindowsNames);
  if (verdict != TNameVerdict::nvAccepted) {
    report.Fail(RefusalMessage(verdict, name));
    return;
  }
  // Each thread decodes file after file into the same buffers: no fresh memory per file.
  thread_local TExtractBuffer buffer;
  try {
    const fs::path relative = RelativeTarget(name);
    if (!PrepareTarget(folder, relative)) {
      report.Fail("Refused to extract through a link: " + name);
      return;
    }
    WriteWholeFile(folder / relative, archive.ExtractFileData(record, buffer));
    buffer.Trim();
    report.FileDone();
  } catch (const std::exception& e) {
    buffer.Trim();
    report.Fail("Cannot extract " + name + ": " + e.what());
  }
}

void Extract(const TExtractOptions& options) {
  TBSArchive archive;
  archive.LoadFromFile(options.Archive);
  const fs::path folder = platform::ToFsPath(options.Folder);
  fs::create_directories(folder);
  TExtractReport report(archive.FileCount(), StderrIsTerminal());
  const TBSFileIterationProc extractOne = [&](TBSArchive& a, const std::string& name,
                                              TFileRecord record, const TBSFolderTES4*) {
    ExtractOne(a, folder, name, record, report);
    return false;
  };
  if (options.Threads > 1) {
    archive.Sync = std::make_shared<TMutexSync>();  // makes the iteration parallel
    tbb::task_arena arena(static_cast<int>(options.Threads));
    arena.execute([&] { archive.IterateFiles(extractOne); });
  } else {
    archive.IterateFiles(extractOne);
  }
  report.Finish();
}

}  // namespace

void AddExtractCommand(CLI::App& app) {
  auto options = std::make_shared<TExtractOptions>();
  CLI::App* extract =
      app.add_subcommand("extract", "Extract every file of an archive below a folder");
  extract->add_option("archive", options->Archive, "Archive to read")->required();
  extract->add_option("folder", options->Folder, "Folder to write the files below")->required();
  extract->add_option("--threads", options->Threads, "Files extracted at once")
      ->check(CLI::Range(1u, 256u));
  extract->callback([options] { Extract(*options); });
}

}  // namespace vesk::cli
