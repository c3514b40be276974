// Message routes, the console's last line, auto-scroll and the log file written on exit.
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include "tests/app/AppTestSupport.h"
#include "tests/app/AppTests.h"

namespace vesk::test {

// Drives a real window and checks where its messages end up: the status line, the console and,
// once the window is destroyed, VeskFileTool.log. Each log test writes settings first, since the
// window reads them when it is built, and reads the log only after reset(), because the file is
// written during destruction. Anything needed from the console for the comparison, such as its
// header line, must therefore be copied out before the reset.
class LogTest : public TWindowTest {
  Q_OBJECT

 private slots:
  void routes() {
    WriteSettings("[General]\r\nbWarnMissing=0\r\n");
    auto window = MakeWindow();
    const QString before = window->StatusText();
    // The second argument sends the text to the status line. The third matters only along with it,
    // where it keeps the text out of the console: false/true still reaches the console, true/true
    // does not, true/false reaches both.
    window->AddMessage("console only", false, true);
    QCOMPARE(window->StatusText(), before);
    QCOMPARE(window->ConsoleLines().last(), QStringLiteral("console only"));

    window->AddMessage("status only", true, true);
    QCOMPARE(window->StatusText(), QStringLiteral(" status only"));
    QCOMPARE(window->ConsoleLines().last(), QStringLiteral("console only"));

    window->AddMessage("Done.", true, false);
    QCOMPARE(window->StatusText(), QStringLiteral(" Done."));
    // Appending extends the last console entry and leaves the status line as it was.
    window->AppendMessage(" More.");
    QCOMPARE(window->StatusText(), QStringLiteral(" Done."));
    QCOMPARE(window->ConsoleLines().last(), QStringLiteral("Done. More."));
    QVERIFY(Control<QPlainTextEdit>(*window, "Console")
                ->toPlainText()
                .endsWith(QStringLiteral("\nDone. More.")));
  }

  void autoScroll() {
    auto window = MakeWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    auto* console = Control<QPlainTextEdit>(*window, "Console");
    for (int i = 0; i < 200; ++i) window->AddMessage("line " + std::to_string(i), false, false);
    QScrollBar* bar = console->verticalScrollBar();
    // Moving the bar to the top first makes following visible: an unfollowed message leaves it at
    // 0.
    bar->setValue(0);
    window->AddMessage("not followed", false, false);
    QCOMPARE(bar->value(), 0);

    Control<QCheckBox>(*window, "SettingAutoScroll")->setChecked(true);
    QCOMPARE(bar->value(), bar->maximum());
    bar->setValue(0);
    window->AddMessage("followed", false, false);
    // Without this check the next comparison would also pass for a bar with no range, as 0 equals
    // 0.
    QVERIFY(bar->value() > 0);
    QCOMPARE(bar->value(), bar->maximum());
  }

  void logFileOnExit() {
    WriteSettings("[General]\r\nbWarnMissing=0\r\n");
    auto window = MakeWindow();
    const std::string header = window->ConsoleLines().front().toStdString();
    window.reset();
    QCOMPARE(ReadFile("VeskFileTool.log"),
             header + "\r\nIt's not like I'm saving this for you or anything!\r\n");

    window = MakeWindow();
    window->AddMessage("second session", false, false);
    window->AddMessage("status only", true, true);
    const std::string secondHeader = window->ConsoleLines().front().toStdString();
    window.reset();
    // The second session replaces the first one's log, and the status-only message is not in it.
    QCOMPARE(ReadFile("VeskFileTool.log"),
             secondHeader +
                 "\r\nIt's not like I'm saving this for you or anything!\r\n"
                 "second session\r\n");
  }

  // A packer's output of several lines is one entry; in the file each of its lines ends in CR LF.
  void innerLineFeedsEndWithCrLf() {
    WriteSettings("[General]\r\nbWarnMissing=0\r\n");
    auto window = MakeWindow();
    // The mixed endings show that a lone LF gains a CR while an existing CR LF is not doubled.
    window->AddMessage("Archive2: first\nsecond\r\nthird", false, false);
    const std::string header = window->ConsoleLines().front().toStdString();
    window.reset();
    QCOMPARE(ReadFile("VeskFileTool.log"),
             header +
                 "\r\nIt's not like I'm saving this for you or anything!\r\n"
                 "Archive2: first\r\nsecond\r\nthird\r\n");
  }

  void uncheckedSaveLogLeavesTheFile() {
    WriteSettings("[General]\r\nbSaveLog=0\r\n");
    QFile old(QStringLiteral("VeskFileTool.log"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old log\r\n");
    old.close();
    MakeWindow().reset();
    QCOMPARE(ReadFile("VeskFileTool.log"), std::string("old log\r\n"));
  }
};

}  // namespace vesk::test

VESK_REGISTER_APP_TEST(vesk::test::LogTest)
#include "LogTest.moc"
