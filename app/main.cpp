// VeskFileTool: one window; its settings, log and output live in the working folder.
#include <QApplication>

#include "app/QtUserDialogs.h"
#include "app/VeskWindow.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  // Lets a Wayland desktop match the window to its menu entry and show the entry's icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("veskfiletool"));
  vesk::app::TQtUserDialogs dialogs;
  vesk::app::TVeskWindow window(vesk::games::TGameEnvironment::System(), dialogs);
  dialogs.SetParent(&window);
  window.show();
  return QApplication::exec();
}
