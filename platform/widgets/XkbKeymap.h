#pragma once
// The keymap behind the key events on X11 and Wayland, read with libxkbcommon for the digits
// its keys bear.

#include "platform/widgets/KeyMap.h"

#include <memory>
#include <string_view>

class QKeyEvent;
struct xkb_context;
struct xkb_keymap;

namespace platform {

class XkbKeymap final : public KeyDigits {
public:
    explicit XkbKeymap(xkb_keymap* keymap); // takes the reference over
    ~XkbKeymap() override;
    XkbKeymap(const XkbKeymap&) = delete;
    XkbKeymap& operator=(const XkbKeymap&) = delete;

    // A keymap in the text form (as a compositor sends it); null when it does not compile.
    static std::unique_ptr<XkbKeymap> FromText(xkb_context* context, std::string_view text);

    // Where the layout puts no ASCII digit anywhere on the number row (Thai, Lao), its keys
    // bear the digits their places name.
    int DigitOnKey(quint32 keycode, quint32 keysym) const override;

private:
    int DigitIn(quint32 keycode, unsigned layout) const;
    int LevelDigitIn(quint32 keycode, unsigned layout) const;
    int PlaceDigit(quint32 keycode, unsigned layout) const;
    bool BearsIn(quint32 keycode, unsigned layout, quint32 keysym) const;

    xkb_keymap* keymap_;
};

// The keymap the key event came with, as of the session's latest change: X11's core
// keyboard on Qt's own connection, or on Wayland the one the compositor sent for the seat
// before the key (a virtual keyboard sends its own). Null on other platforms or where it
// cannot be read.
const KeyDigits* SessionKeymap(const QKeyEvent& event);
// On Wayland, starts taking the keymaps with the keys (now, or at the program's first key
// where the seat has no keyboard yet), so that a key Qt hands on late is read with the keymap
// it came with; call it once the toolkit is up.
// Nothing elsewhere: X11's keymap is read at the first key that asks.
void WatchSessionKeymap();

} // namespace platform
