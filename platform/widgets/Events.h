#pragma once

#include "platform/core/Keys.h"

#include <functional>

class QObject;

namespace platform {

// An event is one assignable routine; an empty one is not called.
using TNotifyEvent = std::function<void(QObject* Sender)>;
using TKeyEvent = std::function<void(QObject* Sender, Word& Key, TShiftState Shift)>;

} // namespace platform
