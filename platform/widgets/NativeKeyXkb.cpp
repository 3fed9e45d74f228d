// X11 and Wayland: the keycode and keysym, and the keymap the key came with.
#include "platform/widgets/NativeKey.h"

#include "platform/widgets/XkbKeymap.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QString>

namespace platform {

NativeKey NativeKeyOf(const QKeyEvent& event) {
    NativeKey native;
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("xcb") && !platform.startsWith(QLatin1String("wayland")))
        return native;
    native.kind = NativeKey::Xkb;
    native.code = event.nativeScanCode();
    native.symbol = event.nativeVirtualKey();
    // Read only for the keys whose meaning the layout gives.
    if (native.code != 0 && ReadsTheKeymap(event.key(), event.modifiers()))
        native.keymap = SessionKeymap(event);
    return native;
}

} // namespace platform
