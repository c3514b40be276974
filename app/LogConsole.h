#pragma once
// The console on the Log page: a read-only text box whose view moves only when asked to. A plain
// text box follows its text cursor, which sits at the end of the text and moves with every line
// added; it would scroll down whenever the view is at the bottom and, when first shown, jump to
// the end of the last line, scrolled sideways.
#include <QPlainTextEdit>

namespace vesk::app {

class TLogConsole final : public QPlainTextEdit {
 public:
  explicit TLogConsole(QWidget* parent = nullptr);

  // A new last line; the view stays where it is.
  void AppendLine(const QString& line);
  // Extends the last line; the view stays where it is.
  void ExtendLastLine(const QString& addition);
  // Brings the last line into view (also when the console is shown next, if it is hidden now).
  void ScrollToEnd();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  template <typename TChange>
  void KeepingTheView(const TChange& change);

  bool fEndOnShow = false;
};

}  // namespace vesk::app
