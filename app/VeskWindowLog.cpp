// Every message the user sees: the status line, the console on the Log page, the log file.
#include <QCheckBox>
#include <QDateTime>
#include <QLabel>

#include "app/LogConsole.h"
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
  Console->AppendLine(line);
  if (SettingAutoScroll->isChecked()) Console->ScrollToEnd();
}

// Extends the last console line; the status line and the view stay as they are.
void TVeskWindow::AppendMessage(const std::string& addition) {
  const QString text = QString::fromStdString(addition);
  if (fConsoleLines.isEmpty()) fConsoleLines.append(QString());
  fConsoleLines.last() += text;
  Console->ExtendLastLine(text);
}

void TVeskWindow::WriteHeaderLine() {
  const QString started =
      QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  AddMessage(
      "VeskFileTool (" + GetFileVersionString() + ") starting session " + started.toStdString(),
      false, false);
}

void TVeskWindow::SettingAutoScrollClick() {
  if (SettingAutoScroll->isChecked()) Console->ScrollToEnd();
}

// The header, a fixed second line that the console never shows, then the rest of the console.
// An entry of several lines (a packer's output) gives one file line per line of it.
void TVeskWindow::SaveLogFile() {
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(fConsoleLines.size()) + 1);
  for (qsizetype i = 0; i < fConsoleLines.size(); ++i) {
    for (QString line : fConsoleLines[i].split(QLatin1Char('\n'))) {
      if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
      lines.push_back(line.toStdString());
    }
    if (i == 0) lines.emplace_back("It's not like I'm saving this for you or anything!");
  }
  try {
    WriteTextFileAtomically(kLogFile, lines, TTextEncoding::teCodePage);
  } catch (const std::exception& e) {
    fDialogs.ShowError(e.what());
  }
}

}  // namespace vesk::app
