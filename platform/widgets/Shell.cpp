#include "platform/widgets/Shell.h"

#include "platform/widgets/Text.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace platform {

bool ShellOpen(std::string_view target) {
    return QDesktopServices::openUrl(QUrl(FromAnsi(target), QUrl::TolerantMode));
}

} // namespace platform
