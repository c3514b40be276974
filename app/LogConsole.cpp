/*
 * Adds text to the console without scrolling it, by noting both scroll bars before a change and
 * putting them back after. ScrollToEnd moves the view on purpose; on a hidden console it also
 * leaves a flag that the next showEvent acts on.
 */
#include "app/LogConsole.h"

#include <QScrollBar>
#include <QTextCursor>

namespace vesk::app {

TLogConsole::TLogConsole(QWidget* parent) : QPlainTextEdit(parent) {}

template <typename TChange>
void TLogConsole::KeepingTheView(const TChange& change) {
  QScrollBar* vertical = verticalScrollBar();
  QScrollBar* horizontal = horizontalScrollBar();
  const int top = vertical->value();
  const int left = horizontal->value();
  change();
  vertical->setValue(top);
  horizontal->setValue(left);
}

void TLogConsole::AppendLine(const QString& line) {
  KeepingTheView([&] { appendPlainText(line); });
}

void TLogConsole::ExtendLastLine(const QString& addition) {
  KeepingTheView([&] {
    // A cursor of its own, so the box's cursor and any selection are not used for the insertion.
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(addition);
  });
}

void TLogConsole::ScrollToEnd() {
  QScrollBar* vertical = verticalScrollBar();
  vertical->setValue(vertical->maximum());
  fEndOnShow = !isVisible();
}

void TLogConsole::showEvent(QShowEvent* event) {
  // The view is restored first, so that a pending scroll to the end comes last and wins.
  KeepingTheView([&] { QPlainTextEdit::showEvent(event); });
  if (!fEndOnShow) return;
  fEndOnShow = false;
  ScrollToEnd();
}

}  // namespace vesk::app
