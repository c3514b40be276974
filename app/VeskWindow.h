#pragma once
// The program's one window: four pages (Tool, Settings, Paths, Log), the status line with its
// progress bar, the game table and the state shared with the background workers. It is also the
// workers' port to the window: their effects arrive as blocking queued calls on its thread.
#include <QMainWindow>
#include <QStringList>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "app/ArchivesPage.h"
#include "app/UserDialogs.h"
#include "games/GameTable.h"
#include "payloads/Payloads.h"
#include "pipeline/ArchiveSettings.h"
#include "pipeline/BannedFileNames.h"
#include "pipeline/WindowPort.h"
#include "pipeline/WindowState.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTimer;

namespace vesk::app {

class TLogConsole;

class TVeskWindow final : public QMainWindow,
                          public pipeline::IVeskWindowPort,
                          private IArchivePageHost {
  Q_OBJECT

 public:
  // The window's title while it shows no archive.
  static constexpr const char* kCaption = "Vesk File-senpai~!";
  // The user blacklist's entry when it would otherwise be empty.
  static constexpr const char* kDefaultBlacklistEntry = pipeline::kDefaultUserBlacklistEntry;

  // Runs the whole start-up: header line, settings, game detection, warnings, greeting.
  TVeskWindow(const games::TGameEnvironment& environment, IUserDialogs& dialogs,
              QWidget* parent = nullptr);
  // Waits for running workers, then saves the settings and, when asked, the log.
  ~TVeskWindow() override;

  // Log and status line.
  void AddMessage(const std::string& message, bool onStatus, bool onlyStatus) override;
  void AppendMessage(const std::string& addition);

  // The workers' port.
  void RunOnUiThread(const std::function<void()>& effect) override;
  void SetProgress(int position) override;
  void SetBusy(bool show, bool fileList) override;
  void SetRunEnabled(bool enabled) override;
  void AppendFileList(const std::vector<std::string>& lines) override;

  // Opens the archives on the Archives page and shows it (the command line, dropped files).
  void OpenArchives(const std::vector<std::string>& paths);

  // What the window shows and shares, for whoever watches it (tests, the screenshot tool).
  const QStringList& ConsoleLines() const { return fConsoleLines; }
  QString StatusText() const;
  const pipeline::TVeskWindowState& State() const { return fState; }
  // The record Create Archive hands to a packing run; throws EConvertError for a flag box the
  // converter rejects.
  pipeline::TArchiveSettings ArchiveSettingsFromControls() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Controls and their layout (VeskWindowLayout.cpp).
  void CreateControls();
  QWidget* CreateToolPage();
  QWidget* CreateSettingsPage();
  QWidget* CreateArchiveSettingsBox();
  QWidget* CreateProgramSettingsBox();
  QWidget* CreateBlacklistBox();
  void CreateSettingsBlock(QWidget* page);
  QWidget* CreatePathsPage();
  QWidget* CreateGamePathBox();
  QWidget* CreateLogPage();
  QWidget* CreateArchivesPage();
  void CreateStatusBar();
  void ConnectHandlers();

  // Start-up, shutdown and the window's own layout rules (VeskWindow.cpp).
  void FormCreate();
  void FormDestroy();
  void FormResize();
  void OfferGames();
  void FindArchive2();
  void GamePathBoxResize();
  void WaitForWorkers();
  void CloseWhenWorkersEnd();
  [[noreturn]] void QuitLeavingWorkers();

  // The settings file (VeskWindowSettings.cpp).
  void LoadSettings();
  void SaveSettings();
  void RefreshDependentControls();
  void ResetButtonClick();

  // User commands (VeskWindowCommands.cpp).
  void SelectGame(int index, bool refresh);
  void ForgetChosenGame();
  bool WorkerRunning() const;
  void StartWorker(std::atomic<bool>& busyFlag, bool fileList, const std::function<void()>& start);
  void GameSelectChange();
  void RefreshButtonClick();
  void SelectButtonClick();
  void RunButtonClick();
  void SettingDataManualClick();
  void SettingAdvancedClick();
  void AddFilterButtonClick();
  void RemoveFilterButtonClick();
  void PathButtonClick(QPushButton* button);
  void ArchiveSelectButtonClick();
  void RebuildGameSelect(const games::TVeskGame& pressed);
  std::vector<std::string> FileFilter() const;
  bool AutoRefreshes() const;

  // The Archives page's side of the window (VeskWindowArchives.cpp).
  IUserDialogs& Dialogs() override { return fDialogs; }
  bool StartArchiveWorker(const TWorkerStart& start) override;
  void UpdateTitle();

  // Log and status line (VeskWindowLog.cpp).
  void WriteHeaderLine();
  void SettingAutoScrollClick();
  void SaveLogFile();
  void FlushFileList();

  QLineEdit* PathEditOf(const games::TVeskGame& game) const;
  void ShowRootPath(const games::TVeskGame& game);

  IUserDialogs& fDialogs;
  payloads::TPayloads fPayloads;  // before the profiles, which point into it
  games::TGameEnvironment fEnvironment;
  games::TGameList MasterList;                // every profile; entry 0 is the placeholder
  std::vector<games::TVeskGame*> ActiveList;  // the profiles offered, by combo index
  pipeline::TVeskWindowState fState;
  int CachedGameIndex = 0;
  std::vector<std::string> BannedFileNamePaths;
  std::string archivePath;
  QStringList fConsoleLines;
  QStringList fPendingFileList;
  QTimer* fFileListFlush = nullptr;
  QTimer* fCloseWait = nullptr;
  bool fClosePending = false;
  bool fFormDestroyed = false;

  QTabWidget* MetaFrame = nullptr;
  QLabel* StatusBarPanel = nullptr;
  QProgressBar* ProgressBar = nullptr;
  // Tool page.
  QLineEdit* GamePath = nullptr;
  QCheckBox* SettingDataManual = nullptr;
  QComboBox* GameSelect = nullptr;
  QPushButton* RunButton = nullptr;
  QPushButton* RefreshButton = nullptr;
  QPushButton* SelectButton = nullptr;
  QPlainTextEdit* FileListBox = nullptr;
  // Settings page.
  QWidget* SheetSettings = nullptr;
  QCheckBox* SettingCompress = nullptr;
  QCheckBox* SettingShare = nullptr;
  QCheckBox* SettingThreaded = nullptr;
  QCheckBox* SettingSplitArchives = nullptr;
  QCheckBox* SettingSeparateTextures = nullptr;
  QCheckBox* SettingAdvanced = nullptr;
  QGroupBox* AdvancedSettings = nullptr;
  QLabel* ArchiveFlags = nullptr;
  QLineEdit* SettingArchiveFlags = nullptr;
  QLabel* FileFlags = nullptr;
  QLineEdit* SettingFileFlags = nullptr;
  QLabel* SplitLimit = nullptr;
  QLineEdit* SettingSplitLimit = nullptr;
  QCheckBox* SettingAutoScroll = nullptr;
  QCheckBox* SettingAutoCopy = nullptr;
  QCheckBox* SettingAutoRefresh = nullptr;
  QCheckBox* SettingSaveLog = nullptr;
  QCheckBox* SettingMaximized = nullptr;
  QCheckBox* SettingWarnMissing = nullptr;
  QCheckBox* SettingArchive2 = nullptr;
  QPushButton* ResetButton = nullptr;
  QListWidget* zzFilterBox = nullptr;
  QPushButton* AddFilterButton = nullptr;
  QPushButton* RemoveFilterButton = nullptr;
  QLineEdit* zzFilterInput = nullptr;
  QFrame* SettingsBlock = nullptr;
  QLabel* BlockText01 = nullptr;
  QLabel* BlockText02 = nullptr;
  QLabel* BlockText03 = nullptr;
  // Paths page.
  QWidget* SheetPaths = nullptr;
  QGroupBox* ArchivePathBox = nullptr;
  QPushButton* ArchiveSelectButton = nullptr;
  QLineEdit* SettingArchivePath = nullptr;
  QScrollArea* GamePathBox = nullptr;
  QWidget* GamePathViewport = nullptr;
  QWidget* GamePathGroups = nullptr;
  std::vector<QGroupBox*> fGamePathGroups;
  std::vector<QPushButton*> fPathButtons;
  // Log page.
  TLogConsole* Console = nullptr;
  // Archives page.
  TArchivesPage* SheetArchives = nullptr;
};

}  // namespace vesk::app
