#include "platform/widgets/Shell.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace platform {

bool ShellOpen(std::string_view target) {
    const QString text =
        QString::fromLocal8Bit(target.data(), static_cast<qsizetype>(target.size()));
    return QDesktopServices::openUrl(QUrl(text, QUrl::TolerantMode));
}

} // namespace platform
