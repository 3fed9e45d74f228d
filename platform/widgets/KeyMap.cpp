#include "platform/widgets/KeyMap.h"

#include <cstddef>

namespace platform {

namespace {

constexpr int kNoDigit = -1;
constexpr int kUnknown = -2; // the platform does not say which key it was

template <typename Value> struct KeyPair {
    int key; // Qt::Key
    Value value;
};

// Lookup in one of the tables below; fallback where the key is not there.
template <typename Value, std::size_t N>
constexpr Value Find(const KeyPair<Value> (&table)[N], int key, Value fallback) {
    for (const KeyPair<Value>& pair : table)
        if (pair.key == key)
            return pair.value;
    return fallback;
}

// The keypad's own keys, where Qt names them as the main keyboard's.
constexpr KeyPair<Word> kKeypadKeys[] = {
    {Qt::Key_Asterisk, vk::Multiply}, {Qt::Key_Plus, vk::Add},       {Qt::Key_Comma, vk::Separator},
    {Qt::Key_Minus, vk::Subtract},    {Qt::Key_Period, vk::Decimal}, {Qt::Key_Slash, vk::Divide},
};

// The digit of a shifted digit-row symbol on a US keyboard.
constexpr KeyPair<int> kUsShiftedDigits[] = {
    {Qt::Key_Exclam, 1},     {Qt::Key_At, 2},       {Qt::Key_NumberSign, 3},
    {Qt::Key_Dollar, 4},     {Qt::Key_Percent, 5},  {Qt::Key_AsciiCircum, 6},
    {Qt::Key_Ampersand, 7},  {Qt::Key_Asterisk, 8}, {Qt::Key_ParenLeft, 9},
    {Qt::Key_ParenRight, 0},
};

// The keys that are neither digits, letters nor function keys, which run in ranges.
constexpr KeyPair<Word> kKeys[] = {
    {Qt::Key_Backspace, vk::Back},
    {Qt::Key_Tab, vk::Tab},
    {Qt::Key_Backtab, vk::Tab},
    {Qt::Key_Clear, vk::Clear},
    {Qt::Key_Return, vk::Return},
    {Qt::Key_Enter, vk::Return},
    {Qt::Key_Shift, vk::Shift},
    {Qt::Key_Control, vk::Control},
    {Qt::Key_Alt, vk::Menu},
    {Qt::Key_AltGr, vk::Menu},
    {Qt::Key_Pause, vk::Pause},
    {Qt::Key_CapsLock, vk::Capital},
    {Qt::Key_Escape, vk::Escape},
    {Qt::Key_Space, vk::Space},
    {Qt::Key_PageUp, vk::Prior},
    {Qt::Key_PageDown, vk::Next},
    {Qt::Key_End, vk::End},
    {Qt::Key_Home, vk::Home},
    {Qt::Key_Left, vk::Left},
    {Qt::Key_Up, vk::Up},
    {Qt::Key_Right, vk::Right},
    {Qt::Key_Down, vk::Down},
    {Qt::Key_Print, vk::Snapshot},
    {Qt::Key_Insert, vk::Insert},
    {Qt::Key_Delete, vk::Delete},
    {Qt::Key_Meta, vk::LWin},
    {Qt::Key_Super_L, vk::LWin},
    {Qt::Key_Super_R, vk::RWin},
    {Qt::Key_Menu, vk::Apps},
    {Qt::Key_NumLock, vk::NumLock},
    {Qt::Key_ScrollLock, vk::Scroll},
    // Punctuation by its US-layout key, shifted or not.
    {Qt::Key_Semicolon, vk::Oem1},
    {Qt::Key_Colon, vk::Oem1},
    {Qt::Key_Equal, vk::OemPlus},
    {Qt::Key_Plus, vk::OemPlus},
    {Qt::Key_Comma, vk::OemComma},
    {Qt::Key_Less, vk::OemComma},
    {Qt::Key_Minus, vk::OemMinus},
    {Qt::Key_Underscore, vk::OemMinus},
    {Qt::Key_Period, vk::OemPeriod},
    {Qt::Key_Greater, vk::OemPeriod},
    {Qt::Key_Slash, vk::Oem2},
    {Qt::Key_Question, vk::Oem2},
    {Qt::Key_QuoteLeft, vk::Oem3},
    {Qt::Key_AsciiTilde, vk::Oem3},
    {Qt::Key_BracketLeft, vk::Oem4},
    {Qt::Key_BraceLeft, vk::Oem4},
    {Qt::Key_Backslash, vk::Oem5},
    {Qt::Key_Bar, vk::Oem5},
    {Qt::Key_BracketRight, vk::Oem6},
    {Qt::Key_BraceRight, vk::Oem6},
    {Qt::Key_Apostrophe, vk::Oem7},
    {Qt::Key_QuoteDbl, vk::Oem7},
};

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

} // namespace

bool ReadsTheKeymap(int key, Qt::KeyboardModifiers modifiers) {
    const bool letter = key >= Qt::Key_A && key <= Qt::Key_Z;
    return !modifiers.testFlag(Qt::KeypadModifier) && !letter && TypesACharacter(key);
}

Word VirtualKeyFromQt(int key, Qt::KeyboardModifiers modifiers, const NativeKey& native) {
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    // A letter keeps its key, and the keypad has keys of its own; of the others, a key that
    // bears a digit in the layout is that digit's key, whatever it types (AZERTY's '&' key
    // is VK_1), and a virtual keyboard's keymap (wtype's) may put anything at the codes a
    // real keyboard has its digit row.
    int digit = kUnknown;
    if (ReadsTheKeymap(key, modifiers)) {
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
    if (keypad)
        if (const Word code = Find(kKeypadKeys, key, Word{0}); code != 0)
            return code;
    // Without a word of the key from the platform (a synthetic event), Shift with a digit
    // as on a US keyboard.
    if (digit == kUnknown)
        if (const int shifted = Find(kUsShiftedDigits, key, kNoDigit); shifted >= 0)
            return vk::Digit(shifted);
    return Find(kKeys, key, Word{0}); // 0: no virtual key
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
