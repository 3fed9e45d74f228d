#pragma once
// Qt keys to the Win32 virtual-key codes and modifier flags the platform's key events carry.

#include "platform/core/Keys.h"

#include <Qt>

namespace platform {

// How an event's native scan code names the physical key.
enum class ScanCodeSet {
    None, // no usable scan codes (synthetic events, unknown platforms)
    Xkb,  // X11 / Wayland keycodes: evdev code + 8
    Set1, // Windows and Linux evdev scan codes
};

// The scan-code set of the running platform plugin.
ScanCodeSet NativeScanCodeSet();

// The Win32 virtual-key code of a Qt key; 0 when there is none. Every key with a code is
// mapped, not only those the integer edit steps on: the edit raises all keys to its handlers.
// The digit row is taken from the scan code where there is one, so Shift+1 is still '1'
// whatever it types.
Word VirtualKeyFromQt(int key, Qt::KeyboardModifiers modifiers, quint32 scanCode,
                      ScanCodeSet scanCodes);

TShiftState ShiftStateFromQt(Qt::KeyboardModifiers modifiers);

} // namespace platform
