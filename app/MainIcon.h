#pragma once

#include <QIcon>

namespace app {

// The program's icon MAINICON, in its 32x32 and 16x16 images.
QIcon MainIcon();

} // namespace app
