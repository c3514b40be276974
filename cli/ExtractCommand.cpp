// vesk-archive extract <archive> <folder> [--threads N]: every file of the archive below the
// folder. Stored names come from strangers: one that would land outside the folder is refused.
#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "archive/BSArchive.h"
#include "cli/Commands.h"
#include "cli/FileError.h"
#include "cli/ProgressBar.h"
#include "cli/ThreadsOption.h"
#include "platform/File.h"
#include "platform/Paths.h"

namespace vesk::cli {
namespace {

namespace fs = std::filesystem;

struct TExtractOptions {
  std::string Archive;
  std::string Folder;
  unsigned Threads = 1;
};

bool IsUnsafeSegment(std::string_view segment) {
  return segment.empty() || segment == "." || segment == ".." ||
         segment.find(':') != std::string_view::npos;  // drive letters, alternate streams
}

// The stored name as a path below the output folder, or nothing when it is absolute, names a
// drive, or has an empty, "." or ".." segment. Both separators count: "/" is one on disk.
std::optional<fs::path> RelativeTarget(std::string_view name) {
  fs::path relative;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = name.find_first_of("\\/", start);
    const std::string_view segment = name.substr(start, end - start);
    if (IsUnsafeSegment(segment)) return std::nullopt;
    relative /= platform::ToFsPath(segment);
    if (end == std::string_view::npos) return relative;
    start = end + 1;
  }
}

void WriteWholeFile(const fs::path& target, const std::vector<std::uint8_t>& data) {
  if (target.has_parent_path()) fs::create_directories(target.parent_path());
  platform::TFileHandle out(target, platform::TFileMode::fmCreate);
  if (!out.Write(data.data(), data.size()) || !out.Close())
    throw std::runtime_error("Cannot write " + platform::FromFsPath(target));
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
  const auto relative = RelativeTarget(name);
  if (!relative) {
    report.Fail("Refused to extract a file whose path leaves the output folder: " + name);
    return;
  }
  try {
    WriteWholeFile(folder / *relative, archive.ExtractFileData(record));
    report.FileDone();
  } catch (const std::exception& e) {
    report.Fail("Cannot extract " + name + ": " + e.what());
  }
}

void Extract(const TExtractOptions& options) {
  TBSArchive archive;
  AboutFile(options.Archive, [&] { archive.LoadFromFile(options.Archive); });
  const fs::path folder = platform::ToFsPath(options.Folder);
  fs::create_directories(folder);
  TExtractReport report(archive.FileCount());
  const TBSFileIterationProc extractOne = [&](TBSArchive& a, const std::string& name,
                                              TFileRecord record, const TBSFolderTES4*) {
    ExtractOne(a, folder, name, record, report);
    return false;
  };
  if (options.Threads > 1) {
    archive.Sync = std::make_shared<TMutexSync>();  // makes the iteration parallel
    RunWithThreads(options.Threads, [&] { archive.IterateFiles(extractOne); });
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
  AddThreadsOption(*extract, options->Threads);
  extract->callback([options] { Extract(*options); });
}

}  // namespace vesk::cli
