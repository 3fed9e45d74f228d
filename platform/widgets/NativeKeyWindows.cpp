// Windows: the scan code, and Windows' own virtual-key code, which names the digit a key
// bears in the active layout.
#include "platform/widgets/NativeKey.h"

#include <QKeyEvent>

namespace platform {

NativeKey NativeKeyOf(const QKeyEvent& event) {
    return {NativeKey::Windows, event.nativeScanCode(), event.nativeVirtualKey(), nullptr};
}

} // namespace platform
