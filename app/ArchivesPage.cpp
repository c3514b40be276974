/*
 * Keeps open archives as tabs and runs extraction or verification on the one in front. Opening
 * loads an archive, gives it a lock and wraps it in a view; the actions take what they need from
 * the current view and hand the host a start function, which the host runs unless other work is
 * going on. The button states follow from the tabs, the selection, the idle flag set through
 * SetIdle and the cancel flag, an atomic shared with the worker. UpdateActions works them all out
 * again after a change.
 */
#include "app/ArchivesPage.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/ArchiveView.h"
#include "pipeline/ArchiveWork.h"
#include "platform/Paths.h"

namespace vesk::app {
namespace {

// ClickFocus leaves the button out of the Tab key order. It has no parent yet; the page's layout
// gives it one.
QPushButton* PageButton(const char* name, const char* caption) {
  auto* button = new QPushButton(QString::fromUtf8(caption));
  button->setObjectName(QString::fromLatin1(name));
  button->setFocusPolicy(Qt::ClickFocus);
  return button;
}

// The same file, however it was named.
QString Canonical(const std::string& path) {
  // canonicalFilePath resolves links and dot segments but is empty for a file that does not exist.
  // The absolute path then stands in, so the tab search never compares an empty key.
  const QFileInfo info(QString::fromStdString(path));
  const QString canonical = info.canonicalFilePath();
  return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

}  // namespace

TArchivesPage::TArchivesPage(IArchivePageHost& host, QWidget* parent)
    : QWidget(parent), fHost(host) {
  setObjectName(QStringLiteral("SheetArchives"));
  fOpenButton = PageButton("OpenArchiveButton", "Open Archives...");
  fExtractSelectedButton = PageButton("ExtractSelectedButton", "Extract Selected...");
  fExtractAllButton = PageButton("ExtractAllButton", "Extract All...");
  fVerifyButton = PageButton("VerifyButton", "Verify");
  fCancelButton = PageButton("CancelButton", "Cancel");
  fTabs = new QTabWidget;
  fTabs->setObjectName(QStringLiteral("ArchiveTabs"));
  fTabs->setTabsClosable(true);
  fTabs->setDocumentMode(true);
  fEmptyHint = new QLabel(QStringLiteral(
      "No archive is open. Open one with \"Open Archives...\", drop .bsa or .ba2 files on the "
      "window, or start VeskFileTool with archives as arguments."));
  fEmptyHint->setObjectName(QStringLiteral("ArchivesHint"));
  fEmptyHint->setWordWrap(true);
  fEmptyHint->setAlignment(Qt::AlignCenter);

  auto* actions = new QHBoxLayout;
  for (QPushButton* button : {fOpenButton, fExtractSelectedButton, fExtractAllButton,
                              fVerifyButton, fCancelButton})
    actions->addWidget(button);
  actions->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(actions);
  // Tabs and hint have the same stretch, but UpdateActions shows just one of them, and that one
  // gets the space.
  layout->addWidget(fTabs, 1);
  layout->addWidget(fEmptyHint, 1);

  connect(fOpenButton, &QPushButton::clicked, this, &TArchivesPage::OpenButtonClick);
  connect(fExtractSelectedButton, &QPushButton::clicked, this,
          &TArchivesPage::ExtractSelectedClick);
  connect(fExtractAllButton, &QPushButton::clicked, this, &TArchivesPage::ExtractAllClick);
  connect(fVerifyButton, &QPushButton::clicked, this, &TArchivesPage::VerifyClick);
  connect(fCancelButton, &QPushButton::clicked, this, &TArchivesPage::CancelClick);
  connect(fTabs, &QTabWidget::tabCloseRequested, this, &TArchivesPage::CloseArchive);
  connect(fTabs, &QTabWidget::currentChanged, this, [this] {
    UpdateActions();
    emit TitleChanged();
  });
  UpdateActions();
}

// The result counts paths, not new tabs: for A, A again and an unreadable B it is 2, with one tab
// added at most.
int TArchivesPage::OpenArchives(const std::vector<std::string>& paths) {
  int shown = 0;
  for (const std::string& path : paths) {
    const QString canonical = Canonical(path);
    bool open = false;
    // Matches against the property set on each view below, so the same archive reached by another
    // path finds its tab.
    for (int tab = 0; tab < fTabs->count() && !open; ++tab)
      if (fTabs->widget(tab)->property("archivePath").toString() == canonical) {
        fTabs->setCurrentIndex(tab);
        open = true;
      }
    if (!open) {
      auto archive = std::make_shared<TBSArchive>();
      try {
        archive->LoadFromFile(path);
      } catch (const std::exception& e) {
        fHost.AddMessage("Error: Cannot open " + path + ": " + e.what(), true, false);
        // Skips the count and goes on, so one bad archive does not stop the rest.
        continue;
      }
      // The preview and the tree read while a worker extracts: the lock keeps their turns apart.
      archive->Sync = std::make_shared<TMutexSync>();
      // The move empties the local pointer, so the lock has to be set before this line.
      auto* view = new TArchiveView(std::move(archive));
      view->setProperty("archivePath", canonical);
      connect(view, &TArchiveView::SelectionChanged, this, &TArchivesPage::UpdateActions);
      // The new tab is made current here, which is why the next line can use currentIndex for its
      // tooltip. After several paths the last one shown is in front.
      fTabs->setCurrentIndex(fTabs->addTab(view, view->ShortName()));
      fTabs->setTabToolTip(fTabs->currentIndex(), canonical);
    }
    ++shown;
  }
  // Needed besides the currentChanged handler: that signal does not come when the archive asked
  // for is already in front.
  UpdateActions();
  emit TitleChanged();
  return shown;
}

void TArchivesPage::CloseArchive(int tab) {
  // Fetched before the removal, which shifts the indexes. An index out of range gives null.
  QWidget* view = fTabs->widget(tab);
  if (!view) return;
  fTabs->removeTab(tab);
  // removeTab only takes the page out of the tab widget without deleting it. Deleting it here also
  // clears the QPointer a running verify holds.
  delete view;
  UpdateActions();
  emit TitleChanged();
}

int TArchivesPage::ArchiveCount() const {
  return fTabs->count();
}

// Null when no tab is open; callers test for it.
TArchiveView* TArchivesPage::CurrentView() const {
  return qobject_cast<TArchiveView*>(fTabs->currentWidget());
}

void TArchivesPage::SetIdle(bool idle) {
  fIdle = idle;
  UpdateActions();
}

void TArchivesPage::UpdateActions() {
  const bool hasArchive = fTabs->count() > 0;
  fTabs->setVisible(hasArchive);
  fEmptyHint->setVisible(!hasArchive);
  TArchiveView* view = CurrentView();
  fExtractSelectedButton->setEnabled(fIdle && view && view->HasSelection());
  fExtractAllButton->setEnabled(fIdle && view);
  fVerifyButton->setEnabled(fIdle && view);
  // Off once the flag is raised, so a run is cancelled once. The flag stays behind after its run
  // ends, hence the test of fIdle too.
  fCancelButton->setEnabled(!fIdle && fCancel && !fCancel->load());
}

void TArchivesPage::OpenButtonClick() {
  const std::vector<std::string> files =
      fHost.Dialogs().PickFiles("Open Archives", "Archives", "*.bsa *.ba2");
  OpenArchives(files);
}

void TArchivesPage::ExtractSelectedClick() {
  if (TArchiveView* view = CurrentView()) Extract(view->SelectedFiles());
}

void TArchivesPage::ExtractAllClick() {
  // Takes the files the filter leaves, whereas VerifyClick hands over the whole archive.
  if (TArchiveView* view = CurrentView()) Extract(view->Model().ShownFiles());
}

void TArchivesPage::Extract(const std::vector<std::uint32_t>& files) {
  TArchiveView* view = CurrentView();
  // Tested before the folder dialog, so the user is not asked for a folder when nothing can be
  // extracted.
  if (!view || files.empty() || !fIdle) return;
  const std::optional<std::string> folder = fHost.Dialogs().PickFolder("Extract to Folder");
  if (!folder || folder->empty()) return;
  std::vector<TExtractItem> items = view->Model().Tree().ExtractItems(files);
  // A shared pointer of its own, so the archive does not depend on the tab staying open.
  const std::shared_ptr<TBSArchive> archive = view->Archive();
  // The lambda refers to locals and moves items out, so the host must call it once at most, and
  // before StartArchiveWorker returns.
  StartWork([&](pipeline::IVeskWindowPort& port, pipeline::TVeskWindowState& state) {
    pipeline::StartExtractThread(port, state, {archive, fCancel}, std::move(items),
                                 platform::ToFsPath(*folder));
  });
}

// The whole archive, whatever the filter shows; the damaged files are marked in the tree.
void TArchivesPage::VerifyClick() {
  TArchiveView* view = CurrentView();
  if (!view || !fIdle) return;
  // Becomes null if the tab is closed during the run; the results are then dropped.
  QPointer<TArchiveView> target(view);
  StartWork([&](pipeline::IVeskWindowPort& port, pipeline::TVeskWindowState& state) {
    pipeline::StartVerifyThread(port, state, {view->Archive(), fCancel},
                                [target](pipeline::TVerifyResults damaged) {
                                  if (target) target->Model().SetProblems(damaged);
                                });
  });
}

void TArchivesPage::CancelClick() {
  // Only raises the flag; the work ends when the worker notices it. Before the first run there is
  // no flag and nothing happens.
  if (fCancel) fCancel->store(true);
  UpdateActions();
}

bool TArchivesPage::StartWork(const IArchivePageHost::TWorkerStart& start) {
  // Each run gets a new flag, since the last may still be raised. It must exist before the start
  // function runs, because that copies fCancel into the worker's parameters.
  fCancel = std::make_shared<std::atomic<bool>>(false);
  if (fHost.StartArchiveWorker(start)) return true;
  fCancel.reset();
  return false;
}

}  // namespace vesk::app
