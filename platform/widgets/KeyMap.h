#pragma once
// Qt keys to the Win32 virtual-key codes and modifier flags the platform's key events carry.

#include "platform/core/Keys.h"

#include <Qt>

namespace platform {

// The digits a keymap puts on its keys.
class KeyDigits {
public:
    virtual ~KeyDigits() = default;
    // The digit 0 to 9 the key with this keycode bears at any level, or -1. The symbol it
    // just gave picks the layout where the keymap has several.
    virtual int DigitOnKey(quint32 keycode, quint32 keysym) const = 0;
};

// What the platform tells of a key event beyond Qt's key.
struct NativeKey {
    enum Kind {
        None,    // nothing (synthetic events, other platforms)
        Xkb,     // X11, Wayland: code is the keycode, symbol the keysym
        Windows, // code is the scan code, symbol Windows' own virtual-key code
    };
    Kind kind = None;
    quint32 code = 0; // 0 for a synthetic event
    quint32 symbol = 0;
    const KeyDigits* keymap = nullptr; // Xkb: the keymap the event came from, where known
};

// Whether the key's digit, if any, is the keymap's to say: a key that types a character and
// is neither a letter nor on the keypad.
bool ReadsTheKeymap(int key, Qt::KeyboardModifiers modifiers);

// The Win32 virtual-key code of a Qt key; 0 when there is none. Every key with a code is
// mapped, not only those the integer edit steps on: the edit raises all keys to its handlers.
// A digit key is one that bears a digit in the active layout, whatever it types: as
// Windows names it (VK_0 to VK_9), or as the keymap has it on X11 and Wayland.
Word VirtualKeyFromQt(int key, Qt::KeyboardModifiers modifiers, const NativeKey& native = {});

TShiftState ShiftStateFromQt(Qt::KeyboardModifiers modifiers);

} // namespace platform
