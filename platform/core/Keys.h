#pragma once
// Keys as the program's handlers see them: Win32 virtual-key codes and the modifiers held.

#include <cstdint>

namespace platform {

using Word = std::uint16_t;

// Modifier keys held with a key, as a bit set.
enum ShiftFlag : unsigned { ssShift = 1u << 0, ssAlt = 1u << 1, ssCtrl = 1u << 2 };
using TShiftState = unsigned;

// Win32 virtual-key codes, by their Win32 names.
namespace vk {
inline constexpr Word Back = 8; // Backspace
inline constexpr Word Tab = 9;
inline constexpr Word Clear = 12;
inline constexpr Word Return = 13;
inline constexpr Word Shift = 16;
inline constexpr Word Control = 17;
inline constexpr Word Menu = 18; // Alt
inline constexpr Word Pause = 19;
inline constexpr Word Capital = 20; // Caps Lock
inline constexpr Word Escape = 27;
inline constexpr Word Space = 32;
inline constexpr Word Prior = 33; // Page Up
inline constexpr Word Next = 34;  // Page Down
inline constexpr Word End = 35;
inline constexpr Word Home = 36;
inline constexpr Word Left = 37;
inline constexpr Word Up = 38;
inline constexpr Word Right = 39;
inline constexpr Word Down = 40;
inline constexpr Word Snapshot = 44; // Print Screen
inline constexpr Word Insert = 45;
inline constexpr Word Delete = 46;
inline constexpr Word Digit0 = 48; // the top-row digits are '0' to '9'
inline constexpr Word Digit9 = 57;
inline constexpr Word A = 65; // the letters are 'A' to 'Z'
inline constexpr Word Z = 90;
inline constexpr Word LWin = 91;
inline constexpr Word RWin = 92;
inline constexpr Word Apps = 93; // the context-menu key
inline constexpr Word Numpad0 = 96;
inline constexpr Word Numpad9 = 105;
inline constexpr Word Multiply = 106;
inline constexpr Word Add = 107;
inline constexpr Word Separator = 108;
inline constexpr Word Subtract = 109;
inline constexpr Word Decimal = 110;
inline constexpr Word Divide = 111;
inline constexpr Word F1 = 112; // F1 to F24 run on
inline constexpr Word F24 = 135;
inline constexpr Word NumLock = 144;
inline constexpr Word Scroll = 145;
// Punctuation, by its key on a US layout.
inline constexpr Word Oem1 = 186; // ; :
inline constexpr Word OemPlus = 187;
inline constexpr Word OemComma = 188;
inline constexpr Word OemMinus = 189;
inline constexpr Word OemPeriod = 190;
inline constexpr Word Oem2 = 191; // / ?
inline constexpr Word Oem3 = 192; // ` ~
inline constexpr Word Oem4 = 219; // [ {
inline constexpr Word Oem5 = 220; // \ |
inline constexpr Word Oem6 = 221; // ] }
inline constexpr Word Oem7 = 222; // ' "

// The code of a top-row digit (0 to 9), a keypad digit, a letter ('A' to 'Z'), a function key.
constexpr Word Digit(int digit) {
    return static_cast<Word>(Digit0 + digit);
}
constexpr Word Numpad(int digit) {
    return static_cast<Word>(Numpad0 + digit);
}
constexpr Word Letter(char letter) {
    return static_cast<Word>(A + (letter - 'A'));
}
constexpr Word Function(int number) {
    return static_cast<Word>(F1 + number - 1);
}

constexpr bool IsDigit(Word key) {
    return (key >= Digit0 && key <= Digit9) || (key >= Numpad0 && key <= Numpad9);
}
} // namespace vk

} // namespace platform
