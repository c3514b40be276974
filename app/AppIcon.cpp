#include "app/AppIcon.h"

// The icon's resources live in a static library: nothing refers to them by name, so they are
// registered by hand, from outside any namespace as Qt requires.
static void RegisterIconResources() {
  Q_INIT_RESOURCE(VeskFileTool);
}

namespace vesk::app {

QIcon AppIcon() {
  RegisterIconResources();
  QIcon icon;
  for (int size : kAppIconSizes)
    icon.addFile(QStringLiteral(":/icons/veskfiletool-%1.png").arg(size));
  return icon;
}

}  // namespace vesk::app
