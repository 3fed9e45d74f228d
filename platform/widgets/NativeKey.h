#pragma once
// What the platform tells of a key event beyond Qt's key: one unit for each kind of
// platform, which the build picks.

#include "platform/widgets/KeyMap.h"

class QKeyEvent;

namespace platform {

NativeKey NativeKeyOf(const QKeyEvent& event);

} // namespace platform
