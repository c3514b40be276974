// VeskFileTool [ARCHIVE...]: one window; its settings, log and output live in the working folder.
// Archives named on the command line (as a file manager's "Open with" names them) start open on
// the Archives page.
#include <QApplication>
#include <QStringList>

#include "app/QtUserDialogs.h"
#include "app/VeskWindow.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  // Lets a Wayland desktop match the window to its menu entry and show the entry's icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("veskfiletool"));
  vesk::app::TQtUserDialogs dialogs;
  vesk::app::TVeskWindow window(vesk::games::TGameEnvironment::System(), dialogs);
  dialogs.SetParent(&window);
  // Qt has taken its own options out; what is left after the program's name are archives.
  std::vector<std::string> archives;
  const QStringList arguments = QCoreApplication::arguments();
  for (qsizetype i = 1; i < arguments.size(); ++i) archives.push_back(arguments[i].toStdString());
  window.OpenArchives(archives);
  window.show();
  return QApplication::exec();
}
