// Every message the user sees: the status line, the console on the Log page, the log file.
#include <QCheckBox>
#include <QDateTime>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>

#include "app/TextEncoding.h"
#include "app/VeskWindow.h"

namespace vesk::app {
namespace {

constexpr const char* kLogFile = "VeskFileTool.log";

// The program's file version: the one compiled in from the project's version.
std::string GetFileVersionString() {
  return VESK_VERSION_STRING;
}

}  // namespace

void TVeskWindow::AddMessage(const std::string& message, bool onStatus, bool onlyStatus) {
  if (onStatus) {
    StatusBarPanel->setText(QLatin1Char(' ') + QString::fromStdString(message));
    if (onlyStatus) return;
  }
  const QString line = QString::fromStdString(message);
  fConsoleLines.append(line);
  Console->appendPlainText(line);
  if (SettingAutoScroll->isChecked()) ScrollConsoleToEnd();
}

// Extends the last console line; the status line and the scroll position stay as they are.
void TVeskWindow::AppendMessage(const std::string& addition) {
  const QString text = QString::fromStdString(addition);
  if (fConsoleLines.isEmpty()) fConsoleLines.append(QString());
  fConsoleLines.last() += text;
  QScrollBar* bar = Console->verticalScrollBar();
  const int position = bar->value();
  QTextCursor cursor(Console->document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(text);
  bar->setValue(position);
}

void TVeskWindow::WriteHeaderLine() {
  const QString started =
      QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  AddMessage(
      "VeskFileTool (" + GetFileVersionString() + ") starting session " + started.toStdString(),
      false, false);
}

void TVeskWindow::SettingAutoScrollClick() {
  if (SettingAutoScroll->isChecked()) ScrollConsoleToEnd();
}

void TVeskWindow::ScrollConsoleToEnd() {
  QScrollBar* bar = Console->verticalScrollBar();
  bar->setValue(bar->maximum());
}

// The header, a fixed second line that the console never shows, then the rest of the console.
void TVeskWindow::SaveLogFile() {
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(fConsoleLines.size()) + 1);
  for (const QString& line : fConsoleLines) {
    lines.push_back(line.toStdString());
    if (lines.size() == 1) lines.emplace_back("It's not like I'm saving this for you or anything!");
  }
  try {
    WriteTextFileAtomically(kLogFile, lines, TTextEncoding::teCodePage);
  } catch (const std::exception& e) {
    fDialogs.ShowError(e.what());
  }
}

}  // namespace vesk::app
