// The start on Windows, where a display is always there and the buses are not asked.

#include "app/Start.h"

#include <QFont>
#include <QString>

namespace app::start {

std::optional<int> Refusal() {
    return std::nullopt;
}

void AskBuses() {}

std::vector<std::string> ToolkitOptions() {
    return {};
}

void ToolkitStarted() {
    // MS Sans Serif is a bitmap face, which Qt does not draw; Windows names this one as its
    // substitute.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"),
                              QStringLiteral("Microsoft Sans Serif"));
}

void FormMade() {}

} // namespace app::start
