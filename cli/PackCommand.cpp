// vesk-archive pack <folder> <archive> --format ... : every file below the folder (or those a
// list names) into one archive.
#include <algorithm>
#include <cctype>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "archive/BSArchive.h"
#include "archive/DDS.h"
#include "cli/Commands.h"
#include "cli/FileError.h"
#include "cli/FlagOptions.h"
#include "cli/PackInput.h"
#include "cli/ProgressBar.h"
#include "cli/ThreadsOption.h"
#include "pipeline/ArchiveSizeWarning.h"
#include "pipeline/FlagOverrides.h"
#include "platform/FileOperations.h"
#include "platform/Paths.h"

namespace vesk::cli {
namespace {

namespace fs = std::filesystem;

struct TPackOptions {
  std::string Folder;
  std::string Archive;
  std::string FilesFrom;  // the list of files to pack, "-" for standard input; empty: all
  // baNone is only the value before parsing: --format is required and accepts just the kinds in
  // kFormats.
  TBSArchiveType Format = baNone;
  TFlagOverrides Flags;
  bool Compress = false;
  bool Share = false;
  unsigned Threads = 1;
};

struct TPackSummary {
  std::size_t Files = 0;
  std::uintmax_t BytesIn = 0;
  std::uintmax_t BytesOut = 0;
};

// In the order the help lists them.
const std::vector<std::pair<std::string, TBSArchiveType>> kFormats = {
    {"morrowind", baTES3}, {"oblivion", baTES4}, {"fo3", baFO3},
    {"sse", baSSE},        {"fo4", baFO4},       {"fo4dds", baFO4dds}};

// Turns a kind back into the option as typed, baFO4dds into "--format fo4dds", to be handed to
// CheckFlagOverrides. A kind missing from kFormats gives the bare option name.
std::string FormatOption(TBSArchiveType type) {
  for (const auto& [name, kind] : kFormats)
    if (kind == type) return "--format " + name;
  return "--format";
}

std::string FormatList() {
  std::string list;
  for (const auto& [name, type] : kFormats) list.append(list.empty() ? "" : ", ").append(name);
  return list;
}

// The extension is lowered before the comparison, so "Sky.DDS" passes, while a file without an
// extension is refused. The first offending file ends the check, before the archive is created.
void CheckTexturesOnly(const std::vector<TPackFile>& files) {
  for (const TPackFile& file : files) {
    std::string extension = platform::ToFsPath(file.Path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension != ".dds")
      throw std::runtime_error("Only .dds files can go into a texture archive: " + file.Path);
  }
}

// The names CreateArchive lays out. The texture callback reads every listed file, so for
// texture archives the list holds the paths.
std::vector<std::string> ListedNames(const TPackInput& input, bool textures) {
  std::vector<std::string> names;
  names.reserve(input.Files.size());
  for (const TPackFile& file : input.Files) names.push_back(textures ? file.Path : file.Name);
  return names;
}

// Adds every file on `threads` threads; the archive writes them in list order, so its bytes do
// not depend on the thread count. The first failure stops adding and names its file.
void AddFiles(TBSArchive& archive, const TPackInput& input, unsigned threads,
              TProgressBar& progress) {
  // Built in the order of input.Files, so the index the callback receives is valid for both lists.
  std::vector<std::string> paths;
  paths.reserve(input.Files.size());
  for (const TPackFile& file : input.Files) paths.push_back(file.Path);
  std::exception_ptr failure;
  std::size_t failed = 0;
  RunWithThreads(threads, [&] {
    archive.AddFiles(input.Root, paths, threads, [&](std::size_t i, std::exception_ptr error) {
      if (error) {
        // The error is only kept here and true returned to stop the adding. It is thrown again
        // below, once RunWithThreads has returned.
        failure = error;
        failed = i;
        return true;
      }
      progress.Step();
      return false;
    });
  });
  // Rethrowing inside AboutFile ties the error to the file's stored name rather than its path on
  // disk.
  if (failure) AboutFile(input.Files[failed].Name, [&] { std::rethrow_exception(failure); });
}

TPackSummary Pack(const TPackOptions& options) {
  // Runs before the folder is listed, so a flag value that does not fit the format is refused
  // without walking a large tree.
  CheckFlagOverrides(options.Flags, options.Format, FormatOption(options.Format));
  const TPackInput input =
      options.FilesFrom.empty()
          ? ListPackInput(options.Folder, options.Archive)
          : ListPackInputFrom(options.Folder, options.FilesFrom, options.Archive);
  const bool textures = options.Format == baFO4dds;
  if (textures) CheckTexturesOnly(input.Files);
  // Every name at once, before anything is written or read.
  CheckArchiveNames(options.Format, ListedNames(input, false));
  // Differs from the names checked above only for fo4dds, where it holds disk paths for the
  // texture callback to open.
  std::vector<std::string> names = ListedNames(input, textures);

  TBSArchive archive;
  archive.SetCompress(options.Compress);
  archive.SetShareData(options.Share);
  // The callback has to be in place before CreateArchive, which lays out the listed files and
  // needs each texture's information for that.
  if (textures)
    archive.SetDDSInfoProc([](TBSArchive& a, const std::string& path, TDDSInfo& info) {
      AboutFile(path, [&] { GetDDSInfo(a, path, info); });
    });
  archive.CreateArchive(options.Archive, options.Format, names);
  // Overrides go in after CreateArchive has set up the archive and before Save finishes it.
  pipeline::ApplyFlagOverrides(archive, options.Flags.ArchiveFlagsValue(),
                               options.Flags.FileFlagsValue());
  {
    // The block ends the progress bar's life before Save and before the caller prints the summary
    // line.
    TProgressBar progress("Packed", input.Files.size());
    AddFiles(archive, input, options.Threads, progress);
  }
  archive.Save();

  // BytesIn adds up the sizes recorded when the input was listed, without looking at the files
  // again. BytesOut is measured on disk, so it has to come after Save.
  TPackSummary summary;
  summary.Files = input.Files.size();
  for (const TPackFile& file : input.Files) summary.BytesIn += file.Size;
  std::error_code error;
  summary.BytesOut = platform::FileSize(platform::ToFsPath(options.Archive), error);
  return summary;
}

}  // namespace

void AddPackCommand(CLI::App& app) {
  // Shared with the callback, which runs during parsing, after this function has returned; the
  // options above all write into this one object.
  auto options = std::make_shared<TPackOptions>();
  CLI::App* pack = app.add_subcommand(
      "pack", "Pack every file below a folder (or those a list names) into one archive");
  pack->add_option("folder", options->Folder, "Folder whose files are packed")->required();
  pack->add_option("archive", options->Archive, "Archive file to write")->required();
  // The transformer replaces the typed name, in any letter case, by its enum value: "SSE" becomes
  // baSSE. Its own description is emptied because FormatList already puts the names into the help
  // text.
  pack->add_option("--format", options->Format, "Archive kind: " + FormatList())
      ->required()
      ->type_name("KIND")
      ->transform(CLI::CheckedTransformer(kFormats, CLI::ignore_case).description(""));
  pack->add_option("--files-from", options->FilesFrom,
                   "Pack only the files this list names: one path a line, relative to the "
                   "folder; blank lines and # comments skipped; - reads standard input")
      ->type_name("LIST");
  pack->add_flag("--compress", options->Compress, "Compress file data");
  pack->add_flag("--share", options->Share, "Store identical contents once");
  AddFlagOptions(*pack, options->Flags);
  AddThreadsOption(*pack, options->Threads);
  pack->callback([options] {
    const TPackSummary summary = Pack(*options);
    std::cout << "Packed " << summary.Files << (summary.Files == 1 ? " file: " : " files: ")
              << summary.BytesIn << " bytes in, " << summary.BytesOut << " bytes out\n";
    // The warning goes to stderr, so stdout carries only the summary.
    pipeline::PrintArchiveSizeWarning(std::cerr, options->Archive, options->Format);
  });
}

}  // namespace vesk::cli
