#include "pipeline/ArchiveThread.h"

#include <cstdio>
#include <filesystem>

#include "pipeline/ArchiveSets.h"
#include "pipeline/ArchiveWrapperThread.h"
#include "pipeline/BuildArchiveThread.h"
#include "pipeline/IniFragment.h"
#include "pipeline/PluginsTxt.h"
#include "pipeline/StaleSets.h"
#include "platform/AtomicFile.h"
#include "platform/FileOperations.h"
#include "platform/Folders.h"
#include "platform/PartialFolder.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"

namespace vesk::pipeline {
namespace {

namespace fs = std::filesystem;
using platform::JoinPath;
using platform::ToFsPath;

constexpr std::string_view kConfigName = "VeskFile.ini";
constexpr std::string_view kListFileName = "TempArchiveFileList.txt";

}  // namespace

// The base holds the naming port before it is made; nothing reaches the port until Execute.
TArchiveThread::TArchiveThread(const TWorkerContext& context, games::TVeskGame& thisGame,
                               TArchiveSettings settings)
    : TVeskThread(TWorkerContext{namingPort, context.State, context.Clock}),
      namingPort(context.Port),
      mainList(context.State.archiveList),
      textList(context.State.textureList),
      settings(settings),
      thisGame(thisGame) {}

void TArchiveThread::Execute() {
  UpdateUI(false, false);
  Guarded([this] { PackingSteps(); });
  // After a failed step (this run's or a nested worker's) the output folder holds a previous
  // run's files or a partial archive: nothing of it goes into the game, and no location is shown.
  const bool packed = !ReportedError();
  if (settings.RegisterPlugin) RegisterPlugin(packed);
  Guarded([this] { DeleteListFile(); });
  bool copied = false;
  if (packed && settings.AutoCopy) Guarded([&] { copied = CopyResults(); });
  // After a failed copy the game holds the earlier sets, whole; the next run finds them again.
  if (copied) Guarded([this] { RemoveStaleSetsFromDataFolder(); });
  // The window stays busy until the copies are done, so a second run cannot clear the folder
  // they read from.
  State().isBuildingArchive = false;
  UpdateUI(true, false);
  if (packed && !copied) ShowLocation();
}

// A failing step becomes an "Error: " line, so the closing steps after it still run.
void TArchiveThread::Guarded(const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception& e) {
    AddMessage(ErrorText(e), true, false);
  }
}

// The plan comes first: a file too large for any archive stops the run before anything is
// written. The new files go to a folder beside the output folder, which keeps the last run's
// files until the new ones are complete; a failure or an interruption leaves it as it was.
void TArchiveThread::PackingSteps() {
  sets = PlanArchiveSets(thisGame, settings, mainList, textList, State().scannedFolder,
                         State().hasSounds);
  platform::TPartialFolder output(ToFsPath(thisGame.OutputDataPath));
  buildFolder = platform::FromFsPath(output.Path());
  namingPort.Name(buildFolder, thisGame.OutputDataPath);
  WritePayloads();
  for (const TArchiveSet& set : sets) BuildSet(set);
  if (!ReportedError()) output.Complete();
}

void TArchiveThread::WritePayloads() {
  if (thisGame.PluginFile)
    for (const TArchiveSet& set : sets)
      thisGame.PluginFile->SaveToFile(
          ToFsPath(Built(JoinPath(thisGame.OutputDataPath, set.PluginName))));
  if (thisGame.ConfigFile)
    platform::WriteFileAtomically(
        ToFsPath(Built(JoinPath(thisGame.OutputDataPath, kConfigName))),
        ListMainArchives(thisGame.ConfigFile->Data(), thisGame.BSAMainName, MainArchiveNames()));
}

// The fragment names set 0's main archive whether or not there is one, as the payload does.
std::vector<std::string> TArchiveThread::MainArchiveNames() const {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < sets.size(); ++i)
    if (i == 0 || !sets[i].MainFiles.empty()) names.push_back(sets[i].MainName);
  return names;
}

void TArchiveThread::BuildSet(const TArchiveSet& set) {
  if (!set.MainFiles.empty())
    BuildArchive(set.MainFiles, MainArchiveSettings(settings), set.MainPath, set.MainName);
  if (set.TextureFiles.empty()) return;
  if (PacksTexturesWithArchive2(settings, thisGame))
    PackTexturesWithArchive2();
  else
    BuildArchive(set.TextureFiles, TextureArchiveSettings(settings, thisGame), set.TexturePath,
                 set.TextureName);
}

void TArchiveThread::BuildArchive(const std::vector<std::string>& fileList,
                                  const TArchiveSettings& archiveSettings, const std::string& path,
                                  const std::string& name) {
  const std::string built = Built(path);
  TBuildArchiveThread builder(Context(), thisGame, fileList, archiveSettings, built);
  RunNested(builder);
  if (sets.size() > 1) ReportArchive(built, name, fileList.size());
}

// One line per archive of a split run, so the user sees where the files went.
void TArchiveThread::ReportArchive(const std::string& path, const std::string& name,
                                   std::size_t files) {
  std::error_code error;
  const std::uintmax_t size = platform::FileSize(ToFsPath(path), error);
  if (error) return;  // the builder failed and said why
  char mebibytes[32];
  std::snprintf(mebibytes, sizeof mebibytes, "%.1f", static_cast<double>(size) / (1 << 20));
  AddMessage("Wrote " + name + ": " + std::to_string(files) + " files, " + mebibytes + " MiB.",
             true, false);
}

void TArchiveThread::PackTexturesWithArchive2() {
  // The packer writes its archive beside the list file.
  const std::string listFile = Built(ListFilePath());
  platform::WriteTextFile(ToFsPath(listFile), textList);
  TArchiveWrapperThread packer(Context(), thisGame.ArchivePath, listFile, thisGame.WinePrefix);
  if (RunNested(packer)) return;
  // Whatever a failed packer left behind is no archive the game could be given.
  std::error_code ignored;
  platform::RemoveFile(ToFsPath(Built(thisGame.BSATexturePath)), ignored);
}

// A plugins.txt that cannot be updated spoils nothing else of the run's end. Only a run whose
// sets are all in place drops the lines of an earlier run's further sets.
void TArchiveThread::RegisterPlugin(bool packed) {
  try {
    const TStaleSets stale = packed ? TStaleSets(thisGame, sets.size()) : TStaleSets();
    const TPluginsTxtUpdate update = UpdatePluginsTxt(
        thisGame, PluginNames(), [&](std::string_view line) { return stale.IsStaleLine(line); });
    for (std::string_view line : update.Removed)
      AddMessage("Removed " + std::string(line.substr(line.starts_with('*') ? 1 : 0)) + " from " +
                     thisGame.Name + "'s Plugins.txt file!",
                 true, false);
    if (update.Written)
      AddMessage("Updated " + thisGame.Name + "'s Plugins.txt file!", true, false);
  } catch (const std::exception& e) {
    AddMessage("Error: Couldn't update " + thisGame.Name + "'s Plugins.txt file: " + e.what(), true,
               false);
  }
}

void TArchiveThread::DeleteListFile() {
  std::error_code ignored;
  platform::RemoveFile(ToFsPath(ListFilePath()), ignored);
}

// Returns whether every copy succeeded.
bool TArchiveThread::CopyResults() {
  bool all = true;
  for (std::size_t i = 0; i < sets.size(); ++i) {
    const TArchiveSet& set = sets[i];
    all &= CopyToDataFolder(JoinPath(thisGame.OutputDataPath, set.PluginName), set.PluginName);
    if (i == 0 && thisGame.ConfigFile)
      all &= CopyToDataFolder(JoinPath(thisGame.OutputDataPath, kConfigName),
                              std::string(kConfigName));
    if (!set.MainFiles.empty()) all &= CopyToDataFolder(set.MainPath, set.MainName);
    if (!set.TextureFiles.empty()) all &= CopyToDataFolder(set.TexturePath, set.TextureName);
  }
  return all;
}

// The plugins of the planned sets; the profile's own when the run failed before planning.
std::vector<std::string> TArchiveThread::PluginNames() const {
  if (sets.empty()) return {thisGame.PluginName};
  std::vector<std::string> names;
  for (const TArchiveSet& set : sets) names.push_back(set.PluginName);
  return names;
}

void TArchiveThread::RemoveStaleSetsFromDataFolder() {
  TStaleSets(thisGame, sets.size()).RemoveFromDataFolder([this](const std::string& line) {
    AddMessage(line, true, false);
  });
}

bool TArchiveThread::CopyToDataFolder(const std::string& source, const std::string& name) {
  const std::error_code error = platform::CopyFileAtomically(
      ToFsPath(source), ToFsPath(JoinPath(thisGame.DataFolderPath, name)));
  if (error) {
    AddMessage("Couldn't copy " + name + " to Data Folder: " + error.message(), true, false);
    return false;
  }
  AddMessage("Copied " + name + " to Data folder!", true, false);
  return true;
}

void TArchiveThread::ShowLocation() {
  Prefix.clear();
  AddMessage("Packed files can be found in [ " + thisGame.OutputDataPath + " ]", true, true);
  AddMessage("Packed files can be found in [ " +
                 platform::FromFsPath(fs::absolute(ToFsPath(thisGame.OutputDataPath))) +
                 " ], and can be installed manually, or with a mod manager of your choice.",
             false, false);
}

std::string TArchiveThread::ListFilePath() const {
  return JoinPath(thisGame.OutputDataPath, kListFileName);
}

std::string TArchiveThread::Built(const std::string& outputPath) const {
  return JoinPath(buildFolder, platform::FromFsPath(ToFsPath(outputPath).filename()));
}

}  // namespace vesk::pipeline
