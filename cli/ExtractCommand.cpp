// vesk-archive extract <archive> <folder> [PATTERN...] [--threads N]: every file of the archive
// (or those matching a pattern) below the folder, with the engine's safety for stored names.
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "archive/BSArchive.h"
#include "archive/ExtractToFolder.h"
#include "cli/Commands.h"
#include "cli/FileError.h"
#include "cli/FileSelection.h"
#include "cli/ProgressBar.h"
#include "cli/ThreadsOption.h"
#include "platform/Paths.h"

namespace vesk::cli {
namespace {

namespace fs = std::filesystem;

// Filled by the command line parser through references, then read by Extract.
struct TExtractOptions {
  std::string Archive;
  std::string Folder;
  std::vector<std::string> Patterns;
  unsigned Threads = 1;
};

// Counts failures; progress and error lines go through the bar.
class TExtractReport final : public IExtractReport {
 public:
  explicit TExtractReport(std::size_t total) : fTotal(total), fProgress("Extracted", total) {}

  // May be called while several threads extract, hence the atomic counter. A failure is only
  // counted here, so the remaining files still get their turn.
  void Failed(const std::string& message) override {
    fProgress.PrintError(message);
    ++fFailed;
  }
  void Extracted(const std::string&) override { fProgress.Step(); }
  // Closes the bar before throwing, so that the summary error does not land on the progress line.
  // Call it once extraction is over, when the count no longer changes.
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

void Extract(const TExtractOptions& options) {
  TBSArchive archive;
  const TFileSelection selection(options.Patterns);
  // Count is called for its check alone: a pattern that matches nothing throws here, before any
  // file is written, and AboutFile puts the archive's name in the message.
  AboutFile(options.Archive, [&] {
    archive.LoadFromFile(options.Archive);
    selection.Count(archive);
  });
  const std::vector<TExtractItem> items =
      ArchiveItems(archive, [&](const std::string& name) { return selection.Takes(name); });
  TExtractReport report(items.size());
  RunWithThreads(options.Threads, [&] {
    ExtractToFolder(archive, platform::ToFsPath(options.Folder), items, report);
  });
  report.Finish();
}

}  // namespace

// The parser runs the callback after this function has returned, so the callback shares ownership
// of the options that the parser's references point into.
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
