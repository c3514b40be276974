#include "pipeline/ArchiveThread.h"

#include <filesystem>

#include "pipeline/ArchiveWrapperThread.h"
#include "pipeline/BuildArchiveThread.h"
#include "pipeline/PluginsTxt.h"
#include "platform/AsciiCase.h"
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
  bool packed = false;
  try {
    PackingSteps();
    packed = true;
  } catch (const std::exception& e) {
    AddMessage(ErrorText(e), true, false);
  }
  if (settings.RegisterPlugin) RegisterPlugin();
  DeleteListFile();
  const bool copied = settings.AutoCopy && CopyResults();
  // The window stays busy until the copies are done, so a second run cannot clear the folder
  // they read from.
  State().isBuildingArchive = false;
  UpdateUI(true, false);
  // After a failed run the folder does not hold what the user asked for.
  if (packed && !archiveFailed && !copied) ShowLocation();
}

void TArchiveThread::PackingSteps() {
  ClearOutputFolder();
  Clock().Sleep(std::chrono::milliseconds(500));
  fs::create_directories(fs::absolute(ToFsPath(thisGame.OutputDataPath)));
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

// Links inside the folder are removed, never what they point to.
void TArchiveThread::ClearOutputFolder() {
  const fs::path folder = ToFsPath(thisGame.OutputDataPath);
  std::error_code error;
  fs::remove_all(folder, error);
  if (error) throw fs::filesystem_error("Cannot clear the output folder", folder, error);
}

void TArchiveThread::BuildArchive(const std::vector<std::string>& fileList) {
  TBuildArchiveThread builder(Context(), thisGame, fileList, settings);
  builder.RunAndWait();
  archiveFailed = archiveFailed || builder.Failed();
}

void TArchiveThread::PackTexturesWithArchive2() {
  platform::WriteTextFile(ToFsPath(ListFilePath()), textList);
  TArchiveWrapperThread packer(Context(), thisGame.ArchivePath, ListFilePath());
  packer.RunAndWait();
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
