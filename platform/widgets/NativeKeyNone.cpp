// A platform that tells nothing of a key beyond Qt's key.
#include "platform/widgets/NativeKey.h"

namespace platform {

NativeKey NativeKeyOf(const QKeyEvent&) {
    return {};
}

} // namespace platform
