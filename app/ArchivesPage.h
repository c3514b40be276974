#pragma once
// The Archives page: several archives open at once, one tab each, and the actions on the one
// shown: extract the selection or everything, verify, cancel the running work. Extraction and
// verify run on the window's background worker, with its progress bar and log.
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/UserDialogs.h"
#include "pipeline/WindowPort.h"
#include "pipeline/WindowState.h"

class QLabel;
class QPushButton;
class QTabWidget;

namespace vesk::app {

class TArchiveView;

// What the page needs of the window it sits in.
class IArchivePageHost {
 public:
  virtual void AddMessage(const std::string& message, bool onStatus, bool onlyStatus) = 0;
  virtual IUserDialogs& Dialogs() = 0;
  using TWorkerStart =
      std::function<void(pipeline::IVeskWindowPort& port, pipeline::TVeskWindowState& state)>;
  // Turns the window busy and starts the worker; false, starting nothing, while other work runs.
  virtual bool StartArchiveWorker(const TWorkerStart& start) = 0;

 protected:
  ~IArchivePageHost() = default;
};

class TArchivesPage final : public QWidget {
  Q_OBJECT

 public:
  explicit TArchivesPage(IArchivePageHost& host, QWidget* parent = nullptr);

  // Opens each archive in a tab of its own (an archive open already is shown again); one that
  // cannot be read gets the engine's message in the log and on the status line. Returns how
  // many are shown.
  int OpenArchives(const std::vector<std::string>& paths);
  // Closing lets go of the archive; a worker still using it keeps it until it ends.
  void CloseArchive(int tab);
  int ArchiveCount() const;
  TArchiveView* CurrentView() const;
  // The window's busy switch (idle = no worker runs).
  void SetIdle(bool idle);

  void OpenButtonClick();
  void ExtractSelectedClick();
  void ExtractAllClick();
  void VerifyClick();
  void CancelClick();

 signals:
  // The archive shown changed, or what it shows in a title did.
  void TitleChanged();

 private:
  void Extract(const std::vector<std::uint32_t>& files);
  bool StartWork(const IArchivePageHost::TWorkerStart& start);
  void UpdateActions();

  IArchivePageHost& fHost;
  QTabWidget* fTabs = nullptr;
  QLabel* fEmptyHint = nullptr;
  QPushButton* fOpenButton = nullptr;
  QPushButton* fExtractSelectedButton = nullptr;
  QPushButton* fExtractAllButton = nullptr;
  QPushButton* fVerifyButton = nullptr;
  QPushButton* fCancelButton = nullptr;
  std::shared_ptr<std::atomic<bool>> fCancel;
  bool fIdle = true;
};

}  // namespace vesk::app
