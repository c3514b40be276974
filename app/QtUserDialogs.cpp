/*
 * Answers the window's requests with Qt's ready-made modal dialogs, converting UTF-8 std::string
 * to QString on the way in and back on the way out. Each call blocks until the user closes the
 * dialog, and the single pickers pass their result through Answer, which tells a choice from a
 * cancel.
 */
#include "app/QtUserDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

namespace vesk::app {
namespace {

// Qt reports a cancelled dialog as an empty path and separates folders with '/', which becomes '\'
// on Windows.
std::optional<std::string> Answer(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  return QDir::toNativeSeparators(path).toStdString();
}

}  // namespace

std::optional<std::string> TQtUserDialogs::PickFolder(const std::string& title) {
  return Answer(QFileDialog::getExistingDirectory(fParent, QString::fromStdString(title),
                                                  QDir::currentPath(), QFileDialog::ShowDirsOnly));
}

std::optional<std::string> TQtUserDialogs::PickFile(const std::string& title,
                                                    const std::string& typeName,
                                                    const std::string& pattern) {
  // Qt reads the patterns from the parentheses: "Archives" and "*.bsa" give "Archives (*.bsa)".
  const QString filter = QString::fromStdString(typeName + " (" + pattern + ")");
  return Answer(QFileDialog::getOpenFileName(fParent, QString::fromStdString(title),
                                             QDir::currentPath(), filter));
}

std::vector<std::string> TQtUserDialogs::PickFiles(const std::string& title,
                                                  const std::string& typeName,
                                                  const std::string& pattern) {
  const QString filter = QString::fromStdString(typeName + " (" + pattern + ")");
  std::vector<std::string> files;
  // Cancelling gives an empty list, so the loop doesn't run; the dereference relies on each listed
  // path being non-empty.
  for (const QString& path : QFileDialog::getOpenFileNames(fParent, QString::fromStdString(title),
                                                           QDir::currentPath(), filter))
    files.push_back(*Answer(path));
  return files;
}

void TQtUserDialogs::ShowError(const std::string& message) {
  QMessageBox::critical(fParent, QStringLiteral("Error"), QString::fromStdString(message));
}

}  // namespace vesk::app
