#pragma once

#include <cstdint>
#include <functional>

class QObject;

namespace platform {

using Word = std::uint16_t;

// Modifier keys held with a key, as a bit set.
enum ShiftFlag : unsigned { ssShift = 1u << 0, ssAlt = 1u << 1, ssCtrl = 1u << 2 };
using TShiftState = unsigned;

// An event is one assignable routine; an empty one is not called.
using TNotifyEvent = std::function<void(QObject* Sender)>;
using TKeyEvent = std::function<void(QObject* Sender, Word& Key, TShiftState Shift)>;

} // namespace platform
