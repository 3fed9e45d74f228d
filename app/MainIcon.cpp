#include "app/MainIcon.h"

#include <QSize>
#include <QString>

namespace app {

QIcon MainIcon() {
    QIcon icon;
    icon.addFile(QStringLiteral(":/app/MAINICON-32.xpm"), QSize(32, 32));
    icon.addFile(QStringLiteral(":/app/MAINICON-16.xpm"), QSize(16, 16));
    return icon;
}

} // namespace app
