// vesk-archive extract <archive> <folder> [PATTERN...] [--threads N]: every file of the archive
// (or those matching a pattern) below the folder. Stored names come from strangers: one that would
// land outside the folder, pass through a link inside it, or (on Windows) name a device is refused.
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "archive/BSArchive.h"
#include "cli/Commands.h"
#include "cli/FileError.h"
#include "cli/FileSelection.h"
#include "cli/OutputPath.h"
#include "cli/ProgressBar.h"
#include "cli/ThreadsOption.h"
#include "platform/PartialFile.h"
#include "platform/Paths.h"
#include "platform/PerThread.h"

namespace vesk::cli {
namespace {

namespace fs = std::filesystem;

struct TExtractOptions {
  std::string Archive;
  std::string Folder;
  std::vector<std::string> Patterns;
  unsigned Threads = 1;
};

#ifdef _WIN32
constexpr bool kWindowsNames = true;
#else
constexpr bool kWindowsNames = false;
#endif

// Written beside the target and moved over it when complete: a failed or interrupted file
// leaves nothing under its name. Stored bytes are copied in chunks, never held whole.
void ExtractToTarget(TBSArchive& archive, TFileRecord record, const fs::path& target,
                     TExtractBuffer& buffer) {
  platform::TPartialFile out(target);
  if (!archive.ExtractFileTo(record, out.File(), buffer)) out.ThrowWriteError();
  out.Complete();
}

// Counts failures; progress and error lines go through the bar.
class TExtractReport {
 public:
  explicit TExtractReport(std::size_t total) : fTotal(total), fProgress("Extracted", total) {}

  void Fail(const std::string& message) {
    fProgress.PrintError(message);
    ++fFailed;
  }
  void FileDone() { fProgress.Step(); }
  void Finish() {
    fProgress.Finish();
    if (fFailed > 0)
      throw std::runtime_error(std::to_string(fFailed) + " of " + std::to_string(fTotal) +
                               " files were not extracted");
  }

 private:
  const std::size_t fTotal;
  TProgressBar fProgress;
  std::atomic<std::size_t> fFailed{0};
};

void ExtractOne(TBSArchive& archive, const fs::path& folder, const std::string& name,
                TFileRecord record, TExtractReport& report) {
  const TNameVerdict verdict = JudgeStoredName(name, kWindowsNames);
  if (verdict != TNameVerdict::nvAccepted) {
    report.Fail(RefusalMessage(verdict, name));
    return;
  }
  // Each thread decodes file after file into the same buffers: no fresh memory per file.
  auto& buffer = platform::PerThread<TExtractBuffer>();
  try {
    const fs::path relative = RelativeTarget(name);
    if (!PrepareTarget(folder, relative)) {
      report.Fail("Refused to extract through a link: " + name);
      return;
    }
    ExtractToTarget(archive, record, folder / relative, buffer);
    buffer.Trim();
    report.FileDone();
  } catch (const std::exception& e) {
    buffer.Trim();
    report.Fail("Cannot extract " + name + ": " + e.what());
  }
}

void Extract(const TExtractOptions& options) {
  TBSArchive archive;
  const TFileSelection selection(options.Patterns);
  std::size_t selected = 0;
  AboutFile(options.Archive, [&] {
    archive.LoadFromFile(options.Archive);
    selected = selection.Count(archive);
  });
  const fs::path folder = platform::ToFsPath(options.Folder);
  fs::create_directories(folder);
  TExtractReport report(selected);
  const TBSFileIterationProc extractOne = [&](TBSArchive& a, const std::string& name,
                                              TFileRecord record, const TBSFolderTES4*) {
    if (selection.Takes(name)) ExtractOne(a, folder, name, record, report);
    return false;
  };
  IterateOnThreads(archive, options.Threads, [&] { archive.IterateFiles(extractOne); });
  report.Finish();
}

}  // namespace

void AddExtractCommand(CLI::App& app) {
  auto options = std::make_shared<TExtractOptions>();
  CLI::App* extract =
      app.add_subcommand("extract", "Extract every file of an archive below a folder");
  extract->add_option("archive", options->Archive, "Archive to read")->required();
  extract->add_option("folder", options->Folder, "Folder to write the files below")->required();
  AddPatternsOption(*extract, options->Patterns);
  AddThreadsOption(*extract, options->Threads);
  extract->callback([options] { Extract(*options); });
}

}  // namespace vesk::cli
