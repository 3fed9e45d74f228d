#include "platform/widgets/Layout.h"

#include <QCoreApplication>
#include <QWidget>

namespace platform {

namespace {
constexpr char kApplyingLayout[] = "platform.applyingLayout";
} // namespace

QEvent::Type LayoutAppliedEvent() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

bool ApplyingLayout(const QWidget& control) {
    const QWidget* window = control.window();
    return window != nullptr && window->property(kApplyingLayout).toBool();
}

void BeginLayout(QWidget& window) {
    window.setProperty(kApplyingLayout, true);
}

void EndLayout(QWidget& window) {
    window.setProperty(kApplyingLayout, QVariant());
    for (QWidget* child : window.findChildren<QWidget*>()) {
        QEvent applied(LayoutAppliedEvent());
        QCoreApplication::sendEvent(child, &applied);
    }
}

} // namespace platform
