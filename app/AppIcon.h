#pragma once

#include <QIcon>

namespace vesk::app {

// The sizes the icon is drawn in; others are scaled from the nearest.
inline constexpr int kAppIconSizes[] = {16, 32, 48, 256};

// The program's icon, compiled into the program (no icon theme or file beside it needed).
QIcon AppIcon();

}  // namespace vesk::app
