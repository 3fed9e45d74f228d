#include "platform/widgets/Text.h"

namespace platform {

QString FromAnsi(std::string_view text) {
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToAnsi(const QString& text) {
    return text.toLocal8Bit().toStdString();
}

} // namespace platform
