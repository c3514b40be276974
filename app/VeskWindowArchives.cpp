// The window's side of the Archives page: archives from the command line and from drops, the
// browser's workers, and the title that names the archive shown.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTabWidget>
#include <QUrl>

#include "app/ArchiveView.h"
#include "app/VeskWindow.h"

namespace vesk::app {
namespace {

// The dropped files that are archives by their extension.
std::vector<std::string> DroppedArchives(const QMimeData* data) {
  std::vector<std::string> archives;
  if (!data || !data->hasUrls()) return archives;
  for (const QUrl& url : data->urls()) {
    const QString path = url.toLocalFile();
    if (path.endsWith(QStringLiteral(".bsa"), Qt::CaseInsensitive) ||
        path.endsWith(QStringLiteral(".ba2"), Qt::CaseInsensitive))
      archives.push_back(path.toStdString());
  }
  return archives;
}

}  // namespace

void TVeskWindow::OpenArchives(const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  SheetArchives->OpenArchives(paths);
  MetaFrame->setCurrentWidget(SheetArchives);
}

void TVeskWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (!DroppedArchives(event->mimeData()).empty()) event->acceptProposedAction();
}

void TVeskWindow::dropEvent(QDropEvent* event) {
  const std::vector<std::string> archives = DroppedArchives(event->mimeData());
  if (archives.empty()) return;
  event->acceptProposedAction();
  OpenArchives(archives);
}

bool TVeskWindow::StartArchiveWorker(const TWorkerStart& start) {
  if (WorkerRunning() || fClosePending) return false;
  StartWorker(fState.isWorkingOnArchive, false, [&] { start(*this, fState); });
  return true;
}

// The title names the archive while the Archives page shows one, so a user, a screenshot and a
// script can tell which; otherwise it is the window's own caption.
void TVeskWindow::UpdateTitle() {
  const TArchiveView* view =
      MetaFrame->currentWidget() == SheetArchives ? SheetArchives->CurrentView() : nullptr;
  setWindowTitle(view ? view->Title() + QStringLiteral(" \u2014 VeskFileTool")
                      : QString::fromLatin1(kCaption));
}

}  // namespace vesk::app
