#include "platform/widgets/KeyMap.h"

#include <QGuiApplication>
#include <QString>

namespace platform {

namespace {

// Top-row digit from the physical key, or -1.
int DigitRowFromScanCode(quint32 scanCode, ScanCodeSet scanCodes) {
    switch (scanCodes) {
    case ScanCodeSet::Xkb:
        if (scanCode >= 10 && scanCode <= 19)
            return scanCode == 19 ? 0 : static_cast<int>(scanCode) - 9;
        break;
    case ScanCodeSet::Set1:
        if (scanCode >= 0x02 && scanCode <= 0x0B)
            return scanCode == 0x0B ? 0 : static_cast<int>(scanCode) - 1;
        break;
    case ScanCodeSet::None:
        break;
    }
    return -1;
}

} // namespace

ScanCodeSet NativeScanCodeSet() {
    const QString name = QGuiApplication::platformName();
    if (name == QLatin1String("xcb") || name.startsWith(QLatin1String("wayland")))
        return ScanCodeSet::Xkb;
    if (name == QLatin1String("windows") || name == QLatin1String("eglfs") ||
        name == QLatin1String("linuxfb") || name == QLatin1String("vnc"))
        return ScanCodeSet::Set1;
    return ScanCodeSet::None;
}

Word VirtualKeyFromQt(int key, Qt::KeyboardModifiers modifiers, quint32 scanCode,
                      ScanCodeSet scanCodes) {
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    // The digit row by position, as Windows names it whatever the layout prints on it; but
    // a key that names a letter or a function (Enter, an arrow) keeps it: a virtual keyboard
    // with its own keymap (an on-screen or remote one) puts any key at those codes.
    const bool letter = key >= Qt::Key_A && key <= Qt::Key_Z;
    if (!keypad && !letter && key < Qt::Key_Escape) {
        const int digit = DigitRowFromScanCode(scanCode, scanCodes);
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
    // Shifted digit row, for events without a scan code (US layout).
    case Qt::Key_Exclam:
        return vk::Digit(1);
    case Qt::Key_At:
        return vk::Digit(2);
    case Qt::Key_NumberSign:
        return vk::Digit(3);
    case Qt::Key_Dollar:
        return vk::Digit(4);
    case Qt::Key_Percent:
        return vk::Digit(5);
    case Qt::Key_AsciiCircum:
        return vk::Digit(6);
    case Qt::Key_Ampersand:
        return vk::Digit(7);
    case Qt::Key_Asterisk:
        return vk::Digit(8);
    case Qt::Key_ParenLeft:
        return vk::Digit(9);
    case Qt::Key_ParenRight:
        return vk::Digit(0);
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
