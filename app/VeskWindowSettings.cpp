// The settings file: every option lives in its control; the file maps onto them one to one.
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <array>
#include <cstdio>

#include "app/HexToInt.h"
#include "app/IniFile.h"
#include "app/TextRules.h"
#include "app/VeskWindow.h"

namespace vesk::app {
namespace {

constexpr const char* kSettingsFile = "settings.vesk";
constexpr const char* kGeneral = "General";
constexpr const char* kPaths = "Paths";
constexpr const char* kFlags = "Flags";
constexpr const char* kFilter = "Filter";

struct TBoolSetting {
  const char* Key;
  const char* Control;  // none for bLewdMode
  bool Default;
};

// In the file's order, which is alphabetical.
constexpr const char* kLewdMode = "bLewdMode";
// After the booleans, so the section stays in alphabetical order.
constexpr const char* kSplitLimit = "sSplitLimitMiB";
constexpr std::array<TBoolSetting, 15> kBoolSettings = {{
    {"bArchiveFlags", "SettingAdvanced", false},
    {"bAutoCopy", "SettingAutoCopy", false},
    {"bAutoRefresh", "SettingAutoRefresh", false},
    {"bAutoScroll", "SettingAutoScroll", false},
    {"bBinaryShare", "SettingShare", false},
    {"bCompress", "SettingCompress", false},
    {kLewdMode, nullptr, false},
    {"bManualSelect", "SettingDataManual", false},
    {"bMaximized", "SettingMaximized", false},
    {"bMultiThreading", "SettingThreaded", false},
    {"bSaveLog", "SettingSaveLog", true},
    {"bSeparateTextures", "SettingSeparateTextures", false},
    {"bSplitArchives", "SettingSplitArchives", true},
    {"bUseArchive2", "SettingArchive2", false},
    {"bWarnMissing", "SettingWarnMissing", true},
}};

struct TPathSetting {
  const char* Key;
  const char* Control;
};

constexpr std::array<TPathSetting, 7> kPathSettings = {{
    {"sArchivePath", "SettingArchivePath"},
    {"sFO4Path", "SettingFO4Path"},
    {"sFO4VRPath", "SettingFO4VRPath"},
    {"sFO76Path", "SettingFO76Path"},
    {"sTES5Path", "SettingTES5Path"},
    {"sSSEPath", "SettingSSEPath"},
    {"sSSEVRPath", "SettingSSEVRPath"},
}};

QString FlagText(std::int32_t value) {
  if (value == 0) return {};
  char text[9];
  std::snprintf(text, sizeof text, "%08X", static_cast<std::uint32_t>(value));
  return QString::fromLatin1(text);
}

}  // namespace

void TVeskWindow::LoadSettings() {
  const TIniFile ini(kSettingsFile);
  // setChecked runs the handlers of the boxes that have one when the state changes.
  for (const TBoolSetting& setting : kBoolSettings)
    if (setting.Control)
      findChild<QCheckBox*>(setting.Control)
          ->setChecked(ini.ReadBool(kGeneral, setting.Key, setting.Default));
  SettingSplitLimit->setText(QString::fromStdString(ini.ReadString(kGeneral, kSplitLimit, {})));
  if (ini.ReadBool(kGeneral, kLewdMode, false))
    AddMessage("Please don't lewd me senpai!", false, false);
  for (const TPathSetting& setting : kPathSettings)
    findChild<QLineEdit*>(setting.Control)
        ->setText(QString::fromStdString(ini.ReadString(kPaths, setting.Key, {})));
  RefreshDependentControls();
  SettingArchiveFlags->setText(FlagText(ini.ReadInteger(kFlags, "Archive", 0)));
  SettingFileFlags->setText(FlagText(ini.ReadInteger(kFlags, "File", 0)));
  // A blank entry would be part of every path and keep every file out; "+" refuses them too.
  for (const std::string& key : ini.ReadSection(kFilter)) {
    const std::string entry = ini.ReadString(kFilter, key, {});
    if (!IsBlank(entry)) zzFilterBox->addItem(QString::fromStdString(entry));
  }
}

// Throws EConvertError for a flag box the converter rejects, before anything is written, and
// platform::EFileError when the file can't be written; the old file is then left as it was.
void TVeskWindow::SaveSettings() {
  TIniFile ini(kSettingsFile);
  const std::int32_t archiveFlags = FlagBoxValue(SettingArchiveFlags->text().toStdString());
  const std::int32_t fileFlags = FlagBoxValue(SettingFileFlags->text().toStdString());
  // bLewdMode is always written off, so its message shows once after someone sets it by hand.
  for (const TBoolSetting& setting : kBoolSettings)
    ini.WriteBool(kGeneral, setting.Key,
                  setting.Control && findChild<QCheckBox*>(setting.Control)->isChecked());
  ini.WriteString(kGeneral, kSplitLimit, SettingSplitLimit->text().toStdString());
  for (const TPathSetting& setting : kPathSettings)
    ini.WriteString(kPaths, setting.Key,
                    findChild<QLineEdit*>(setting.Control)->text().toStdString());
  ini.WriteInteger(kFlags, "Archive", archiveFlags);
  ini.WriteInteger(kFlags, "File", fileFlags);
  ini.EraseSectionKeys(kFilter);
  for (int i = 0; i < zzFilterBox->count(); ++i)
    ini.WriteString(kFilter, std::to_string(i), zzFilterBox->item(i)->text().toStdString());
  ini.UpdateFile();
}

void TVeskWindow::RefreshDependentControls() {
  SettingAdvancedClick();
  SettingDataManualClick();
}

void TVeskWindow::ResetButtonClick() {
  if (!QFile::remove(QString::fromLatin1(kSettingsFile))) return;
  zzFilterBox->clear();
  LoadSettings();
  zzFilterBox->addItem(QString::fromLatin1(kDefaultBlacklistEntry));
  try {
    SaveSettings();
  } catch (const std::exception& e) {
    fDialogs.ShowError(e.what());
  }
}

}  // namespace vesk::app
