#include "platform/widgets/KeyMap.h"

#include <QKeyEvent>

#if defined(TALLYFOLD_XKB)
#include "platform/widgets/XkbKeymap.h"

#include <QGuiApplication>
#include <QString>
#endif

namespace platform {

namespace {

constexpr int kNoDigit = -1;
constexpr int kUnknown = -2; // the platform does not say which key it was

// The keys that name no function: those whose meaning the layout gives.
bool TypesACharacter(int key) {
    return key < Qt::Key_Escape ||
           (key >= Qt::Key_Dead_Grave && key <= Qt::Key_Dead_Longsolidusoverlay) ||
           key == Qt::Key_unknown;
}

// The digit the pressed key bears in the active layout, kNoDigit, or kUnknown.
int DigitOnKey(const NativeKey& native) {
    switch (native.kind) {
    case NativeKey::Windows:
        if (native.symbol >= vk::Digit0 && native.symbol <= vk::Digit9)
            return static_cast<int>(native.symbol - vk::Digit0);
        return native.symbol != 0 ? kNoDigit : kUnknown;
    case NativeKey::Xkb:
        if (native.code == 0)
            return kUnknown;
        // A keymap that cannot be read leaves the digits Qt names.
        return native.keymap != nullptr ? native.keymap->DigitOnKey(native.code, native.symbol)
                                        : kNoDigit;
    case NativeKey::None:
        break;
    }
    return kUnknown;
}

// The digit of a shifted digit-row symbol on a US keyboard, or -1.
int UsShiftedDigit(int key) {
    switch (key) {
    case Qt::Key_Exclam:
        return 1;
    case Qt::Key_At:
        return 2;
    case Qt::Key_NumberSign:
        return 3;
    case Qt::Key_Dollar:
        return 4;
    case Qt::Key_Percent:
        return 5;
    case Qt::Key_AsciiCircum:
        return 6;
    case Qt::Key_Ampersand:
        return 7;
    case Qt::Key_Asterisk:
        return 8;
    case Qt::Key_ParenLeft:
        return 9;
    case Qt::Key_ParenRight:
        return 0;
    default:
        return -1;
    }
}

} // namespace

NativeKey NativeKeyOf(const QKeyEvent& event) {
    NativeKey native;
#if defined(Q_OS_WIN)
    native.kind = NativeKey::Windows;
    native.code = event.nativeScanCode();
    native.symbol = event.nativeVirtualKey();
#elif defined(TALLYFOLD_XKB)
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"))) {
        native.kind = NativeKey::Xkb;
        native.code = event.nativeScanCode();
        native.symbol = event.nativeVirtualKey();
        // Read only for the keys whose meaning the layout gives.
        if (native.code != 0 && !event.modifiers().testFlag(Qt::KeypadModifier) &&
            TypesACharacter(event.key()))
            native.keymap = SessionKeymap();
    }
#else
    static_cast<void>(event);
#endif
    return native;
}

Word VirtualKeyFromQt(int key, Qt::KeyboardModifiers modifiers, const NativeKey& native) {
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    // A letter keeps its key, and the keypad has keys of its own; of the others, a key that
    // bears a digit in the layout is that digit's key, whatever it types (AZERTY's '&' key
    // is VK_1), and a virtual keyboard's keymap (wtype's) may put anything at the codes a
    // real keyboard has its digit row.
    const bool letter = key >= Qt::Key_A && key <= Qt::Key_Z;
    int digit = kUnknown;
    if (!keypad && !letter && TypesACharacter(key)) {
        digit = DigitOnKey(native);
        if (digit >= 0)
            return vk::Digit(digit);
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return keypad ? vk::Numpad(key - Qt::Key_0) : vk::Digit(key - Qt::Key_0);
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<Word>(vk::A + (key - Qt::Key_A));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return vk::Function(1 + (key - Qt::Key_F1));
    if (keypad) {
        switch (key) {
        case Qt::Key_Asterisk:
            return vk::Multiply;
        case Qt::Key_Plus:
            return vk::Add;
        case Qt::Key_Comma:
            return vk::Separator;
        case Qt::Key_Minus:
            return vk::Subtract;
        case Qt::Key_Period:
            return vk::Decimal;
        case Qt::Key_Slash:
            return vk::Divide;
        default:
            break;
        }
    }
    // Without a word of the key from the platform (a synthetic event), Shift with a digit
    // as on a US keyboard.
    if (digit == kUnknown) {
        if (const int shifted = UsShiftedDigit(key); shifted >= 0)
            return vk::Digit(shifted);
    }
    switch (key) {
    case Qt::Key_Backspace:
        return vk::Back;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return vk::Tab;
    case Qt::Key_Clear:
        return vk::Clear;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return vk::Return;
    case Qt::Key_Shift:
        return vk::Shift;
    case Qt::Key_Control:
        return vk::Control;
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
        return vk::Menu;
    case Qt::Key_Pause:
        return vk::Pause;
    case Qt::Key_CapsLock:
        return vk::Capital;
    case Qt::Key_Escape:
        return vk::Escape;
    case Qt::Key_Space:
        return vk::Space;
    case Qt::Key_PageUp:
        return vk::Prior;
    case Qt::Key_PageDown:
        return vk::Next;
    case Qt::Key_End:
        return vk::End;
    case Qt::Key_Home:
        return vk::Home;
    case Qt::Key_Left:
        return vk::Left;
    case Qt::Key_Up:
        return vk::Up;
    case Qt::Key_Right:
        return vk::Right;
    case Qt::Key_Down:
        return vk::Down;
    case Qt::Key_Print:
        return vk::Snapshot;
    case Qt::Key_Insert:
        return vk::Insert;
    case Qt::Key_Delete:
        return vk::Delete;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
        return vk::LWin;
    case Qt::Key_Super_R:
        return vk::RWin;
    case Qt::Key_Menu:
        return vk::Apps;
    case Qt::Key_NumLock:
        return vk::NumLock;
    case Qt::Key_ScrollLock:
        return vk::Scroll;
    // Punctuation by its US-layout key, shifted or not.
    case Qt::Key_Semicolon:
    case Qt::Key_Colon:
        return vk::Oem1;
    case Qt::Key_Equal:
    case Qt::Key_Plus:
        return vk::OemPlus;
    case Qt::Key_Comma:
    case Qt::Key_Less:
        return vk::OemComma;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        return vk::OemMinus;
    case Qt::Key_Period:
    case Qt::Key_Greater:
        return vk::OemPeriod;
    case Qt::Key_Slash:
    case Qt::Key_Question:
        return vk::Oem2;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde:
        return vk::Oem3;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
        return vk::Oem4;
    case Qt::Key_Backslash:
    case Qt::Key_Bar:
        return vk::Oem5;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
        return vk::Oem6;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl:
        return vk::Oem7;
    default:
        return 0; // no virtual key
    }
}

TShiftState ShiftStateFromQt(Qt::KeyboardModifiers modifiers) {
    TShiftState shift = 0;
    if (modifiers.testFlag(Qt::ShiftModifier))
        shift |= ssShift;
    if (modifiers.testFlag(Qt::AltModifier))
        shift |= ssAlt;
    if (modifiers.testFlag(Qt::ControlModifier))
        shift |= ssCtrl;
    return shift;
}

} // namespace platform
