#pragma once

#include <QIcon>

namespace vesk::app {

// The program's icon, compiled into the program (no icon theme or file beside it needed).
QIcon AppIcon();

}  // namespace vesk::app
