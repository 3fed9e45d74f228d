#include "app/MainIcon.h"

#include <QPixmap>

// The XPM sources are C arrays; read straight from them, the images skip the search
// for an image format reader, which costs more than decoding them.
#include "app/MAINICON-16.xpm"
#include "app/MAINICON-32.xpm"

namespace app {

QIcon MainIcon() {
    QIcon icon;
    icon.addPixmap(QPixmap(MAINICON_32));
    icon.addPixmap(QPixmap(MAINICON_16));
    return icon;
}

} // namespace app
