#include "pipeline/BuildArchiveThread.h"

#include <tbb/global_control.h>

#include <algorithm>
#include <memory>

#include "archive/DDS.h"
#include "archive/RelativeName.h"
#include "pipeline/ArchiveSets.h"
#include "pipeline/ArchiveSizeWarning.h"
#include "pipeline/FlagOverrides.h"

namespace vesk::pipeline {

TBuildArchiveThread::TBuildArchiveThread(const TWorkerContext& context,
                                         const games::TVeskGame& thisGame,
                                         const std::vector<std::string>& fileList,
                                         TArchiveSettings settings, std::string archivePath)
    : TVeskThread(context),
      settings(settings),
      fileList(fileList),
      thisGame(thisGame),
      archivePath(std::move(archivePath)) {}

void TBuildArchiveThread::Execute() {
  rootName = State().scannedFolder;
  Prefix = "Background Archiver: ";
  // The names the run's plan measured the archive by.
  std::vector<std::string> relList;
  relList.reserve(fileList.size());
  for (const std::string& file : fileList) relList.push_back(RelativeArchiveName(rootName, file));

  TBSArchive archive;
  if (ArchiveKind() == baFO4dds) archive.SetDDSInfoProc(GetDDSInfo);
  archive.SetCompress(CompressesArchive(settings, State().hasSounds));
  try {
    CreateArchive(archive, relList);
  } catch (const std::exception& e) {
    ReportFailure(std::string("Error: Couldn't create Archive File: ") + e.what());
    return;
  }
  if (settings.MultiThread) archive.Sync = std::make_shared<TMutexSync>();
  AddMessage(Named("Starting Archive Packing.", "Starting Texture Archive Packing.",
                   "Starting Main Archive Packing."),
             true, false);
  if (!AddFiles(archive)) return;  // the unsaved archive is deleted with its object
  try {
    archive.Save();
  } catch (const std::exception& e) {
    ReportFailure(std::string("Error: Couldn't save Archive File: ") + e.what());
    return;
  }
  if (const auto warning = ArchiveSizeWarning(archivePath, ArchiveKind()))
    AddMessage(*warning, true, false);
  AddMessage(Named("Archive Packing: Done.", "Texture Archive Packing: Done.",
                   "Main Archive Packing: Done."),
             true, false);
}

// The Skyrim family builds its tables from the names (and reorders them); the BA2 kinds need only
// the count, and the texture kind opens every listed file, so they get the full paths.
void TBuildArchiveThread::CreateArchive(TBSArchive& archive, std::vector<std::string>& relList) {
  archive.SetShareData(settings.BinShare);
  if (thisGame.isBA2) {
    std::vector<std::string> fullPaths = fileList;
    archive.CreateArchive(archivePath, ArchiveKind(), fullPaths);
  } else {
    archive.CreateArchive(archivePath, thisGame.BSAType, relList);
  }
  if (TakesFlagOverrides(thisGame.BSAType) && settings.UseFlags)
    ApplyFlagOverrides(archive, settings.ArchFlags, settings.FileFlags);
}

// The add loop, in one place. The engine reads, digests and compresses on every core when
// multi-threading is on and writes in list order either way, so the archive's bytes never depend
// on the threads. File after file, the first failure ends the adding; spread over the pool, adding
// goes on past failures and the save then refuses the incomplete archive. A failed write of the
// archive itself ends the adding either way: nothing more can make it whole.
bool TBuildArchiveThread::AddFiles(TBSArchive& archive) {
  currentCount = 0;
  const bool parallel = archive.Sync != nullptr;
  // As many threads as the process allows: every core, unless a caller set a limit.
  const unsigned threads = parallel ? static_cast<unsigned>(tbb::global_control::active_value(
                                          tbb::global_control::max_allowed_parallelism))
                                    : 1;
  bool failed = false;
  bool lost = false;  // a write of the archive failed: it can never be saved
  try {
    archive.AddFiles(rootName, fileList, threads, [&](std::size_t i, std::exception_ptr error) {
      if (!error) {
        ReportAdded();
        return false;
      }
      try {
        std::rethrow_exception(error);
      } catch (const EArchiveWriteError& e) {
        lost = true;  // the archive's failure, not the file's; adding stops here
        ReportFailure(std::string("Error: Couldn't save Archive File: ") + e.what());
      } catch (const std::exception& e) {
        ReportAddFailure(i, e);
      }
      failed = true;
      return !parallel;
    });
  } catch (const EBSArchiveError& e) {  // refused before any file was added
    ReportFailure(std::string("Error: Couldn't save Archive File: ") + e.what());
    return false;
  }
  return !lost && (parallel || !failed);
}

void TBuildArchiveThread::ReportAdded() {
  ++currentCount;
  UpdateProgress(currentCount, fileList.size());
  AddMessage(Named("Packing Archive File...", "Packing Texture Archive File...",
                   "Packing Main Archive File..."),
             true, false);
}

void TBuildArchiveThread::ReportAddFailure(std::size_t position, const std::exception& failure) {
  const std::string& file = fileList[position];
  ReportFailure("Error: Couldn't pack " + file.substr(std::min(rootName.size(), file.size())) +
                " into Archive File: " + failure.what());
}

// The short notice on the status line, the whole text in the log.
void TBuildArchiveThread::ReportFailure(const std::string& logLine) {
  AddMessage("Error: See Log for details.", true, true);
  AddMessage(logLine, false, false);
}

// Skyrim's texture archive is a BSA like its main one.
TBSArchiveType TBuildArchiveThread::ArchiveKind() const {
  return settings.Texture && thisGame.isBA2 ? baFO4dds : thisGame.BSAType;
}

std::string TBuildArchiveThread::Named(const char* bsa, const char* texture,
                                       const char* main) const {
  if (settings.Texture) return texture;
  return thisGame.isBA2 ? main : bsa;
}

}  // namespace vesk::pipeline
