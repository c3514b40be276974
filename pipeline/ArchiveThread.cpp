#include "pipeline/ArchiveThread.h"

#include <filesystem>

#include "pipeline/ArchiveWrapperThread.h"
#include "pipeline/BuildArchiveThread.h"
#include "pipeline/PluginsTxt.h"
#include "platform/AsciiCase.h"
#include "platform/Folders.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"

namespace vesk::pipeline {
namespace {

namespace fs = std::filesystem;
using platform::JoinPath;
using platform::ToFsPath;

constexpr std::string_view kConfigName = "VeskFile.ini";
constexpr std::string_view kListFileName = "TempArchiveFileList.txt";

bool IsFallout76(const std::string& shortName) {
  return platform::EqualIgnoringAsciiCase(shortName, "FO76");
}

}  // namespace

TArchiveThread::TArchiveThread(const TWorkerContext& context, games::TVeskGame& thisGame,
                               TArchiveSettings settings)
    : TVeskThread(context),
      mainList(context.State.archiveList),
      textList(context.State.textureList),
      settings(settings),
      thisGame(thisGame) {}

void TArchiveThread::Execute() {
  UpdateUI(false, false);
  // After a failed step the output folder holds a previous run's files or a partial archive:
  // nothing of it goes into the game, and no location is shown.
  const bool packed = Guarded([this] { PackingSteps(); }) && !fStepFailed;
  if (settings.RegisterPlugin) RegisterPlugin();
  Guarded([this] { DeleteListFile(); });
  bool copied = false;
  if (packed && settings.AutoCopy) Guarded([&] { copied = CopyResults(); });
  // The window stays busy until the copies are done, so a second run cannot clear the folder
  // they read from.
  State().isBuildingArchive = false;
  UpdateUI(true, false);
  if (packed && !copied) ShowLocation();
}

// A failing step becomes an "Error: " line, so the closing steps after it still run. Returns
// whether the step ran through.
bool TArchiveThread::Guarded(const std::function<void()>& step) {
  try {
    step();
    return true;
  } catch (const std::exception& e) {
    AddMessage(ErrorText(e), true, false);
    return false;
  }
}

void TArchiveThread::PackingSteps() {
  platform::DeleteFolderTree(ToFsPath(thisGame.OutputDataPath));
  Clock().Sleep(std::chrono::milliseconds(500));
  platform::CreateFolders(fs::absolute(ToFsPath(thisGame.OutputDataPath)));
  if (thisGame.PluginFile)
    thisGame.PluginFile->SaveToFile(
        ToFsPath(JoinPath(thisGame.OutputDataPath, thisGame.PluginName)));
  if (thisGame.ConfigFile)
    thisGame.ConfigFile->SaveToFile(ToFsPath(JoinPath(thisGame.OutputDataPath, kConfigName)));
  if (!mainList.empty()) {
    settings.Texture = false;
    BuildArchive(mainList);
  }
  if (textList.empty()) return;
  if (settings.UseArchive2 && IsFallout76(thisGame.ShortName)) {
    PackTexturesWithArchive2();
  } else {
    settings.Texture = true;
    settings.Compress = true;
    BuildArchive(textList);
  }
}

void TArchiveThread::BuildArchive(const std::vector<std::string>& fileList) {
  TBuildArchiveThread builder(Context(), thisGame, fileList, settings);
  builder.RunAndWait();
  if (builder.ReportedError()) fStepFailed = true;
}

void TArchiveThread::PackTexturesWithArchive2() {
  platform::WriteTextFile(ToFsPath(ListFilePath()), textList);
  TArchiveWrapperThread packer(Context(), thisGame.ArchivePath, ListFilePath(),
                               thisGame.WinePrefix);
  packer.RunAndWait();
  if (!packer.ReportedError()) return;
  fStepFailed = true;
  // Whatever a failed packer left behind is no archive the game could be given.
  std::error_code ignored;
  fs::remove(ToFsPath(thisGame.BSATexturePath), ignored);
}

// A plugins.txt that cannot be updated spoils nothing else of the run's end.
void TArchiveThread::RegisterPlugin() {
  try {
    if (UpdatePluginsTxt(thisGame))
      AddMessage("Updated " + thisGame.Name + "'s Plugins.txt file!", true, false);
  } catch (const std::exception& e) {
    AddMessage("Error: Couldn't update " + thisGame.Name + "'s Plugins.txt file: " + e.what(), true,
               false);
  }
}

void TArchiveThread::DeleteListFile() {
  std::error_code ignored;
  fs::remove(ToFsPath(ListFilePath()), ignored);
}

// Returns whether every copy succeeded.
bool TArchiveThread::CopyResults() {
  bool all =
      CopyToDataFolder(JoinPath(thisGame.OutputDataPath, thisGame.PluginName), thisGame.PluginName);
  if (thisGame.ConfigFile)
    all &=
        CopyToDataFolder(JoinPath(thisGame.OutputDataPath, kConfigName), std::string(kConfigName));
  if (!mainList.empty()) all &= CopyToDataFolder(thisGame.BSAMainPath, thisGame.BSAMainName);
  if (!textList.empty()) all &= CopyToDataFolder(thisGame.BSATexturePath, thisGame.BSATextureName);
  return all;
}

bool TArchiveThread::CopyToDataFolder(const std::string& source, const std::string& name) {
  std::error_code error;
  fs::copy_file(ToFsPath(source), ToFsPath(JoinPath(thisGame.DataFolderPath, name)),
                fs::copy_options::overwrite_existing, error);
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

}  // namespace vesk::pipeline
