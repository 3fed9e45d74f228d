#pragma once
// Keys as the program's handlers see them: Win32 virtual-key codes and the modifiers held.

#include <cstdint>

namespace platform {

using Word = std::uint16_t;

// Modifier keys held with a key, as a bit set.
enum ShiftFlag : unsigned { ssShift = 1u << 0, ssAlt = 1u << 1, ssCtrl = 1u << 2 };
using TShiftState = unsigned;

// Win32 virtual-key codes.
namespace vk {
inline constexpr Word Prior = 33; // Page Up
inline constexpr Word Next = 34;  // Page Down
inline constexpr Word End = 35;
inline constexpr Word Home = 36;
inline constexpr Word Up = 38;
inline constexpr Word Down = 40;
inline constexpr Word Digit0 = 48;
inline constexpr Word Digit9 = 57;
inline constexpr Word Numpad0 = 96;
inline constexpr Word Numpad9 = 105;
} // namespace vk

} // namespace platform
