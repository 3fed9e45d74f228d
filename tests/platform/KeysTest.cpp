// The named key codes against the values Win32 gives them: handlers compare with these,
// so a wrong one would make a key go unnoticed. The one place the numbers stand in the tests.
#include "platform/core/Keys.h"

#include <gtest/gtest.h>

namespace {

namespace vk = platform::vk;

TEST(VirtualKeyCodes, AreTheWin32Values) {
    struct Row {
        const char* name;
        platform::Word code;
        int win32;
    };
    const Row rows[] = {
        {"Back", vk::Back, 8},
        {"Tab", vk::Tab, 9},
        {"Clear", vk::Clear, 12},
        {"Return", vk::Return, 13},
        {"Shift", vk::Shift, 16},
        {"Control", vk::Control, 17},
        {"Menu", vk::Menu, 18},
        {"Pause", vk::Pause, 19},
        {"Capital", vk::Capital, 20},
        {"Escape", vk::Escape, 27},
        {"Space", vk::Space, 32},
        {"Prior", vk::Prior, 33},
        {"Next", vk::Next, 34},
        {"End", vk::End, 35},
        {"Home", vk::Home, 36},
        {"Left", vk::Left, 37},
        {"Up", vk::Up, 38},
        {"Right", vk::Right, 39},
        {"Down", vk::Down, 40},
        {"Snapshot", vk::Snapshot, 44},
        {"Insert", vk::Insert, 45},
        {"Delete", vk::Delete, 46},
        {"Digit(0)", vk::Digit(0), 48},
        {"Digit(9)", vk::Digit(9), 57},
        {"Letter('A')", vk::Letter('A'), 65},
        {"Letter('Z')", vk::Letter('Z'), 90},
        {"LWin", vk::LWin, 91},
        {"RWin", vk::RWin, 92},
        {"Apps", vk::Apps, 93},
        {"Numpad(0)", vk::Numpad(0), 96},
        {"Numpad(9)", vk::Numpad(9), 105},
        {"Multiply", vk::Multiply, 106},
        {"Add", vk::Add, 107},
        {"Separator", vk::Separator, 108},
        {"Subtract", vk::Subtract, 109},
        {"Decimal", vk::Decimal, 110},
        {"Divide", vk::Divide, 111},
        {"Function(1)", vk::Function(1), 112},
        {"Function(24)", vk::Function(24), 135},
        {"NumLock", vk::NumLock, 144},
        {"Scroll", vk::Scroll, 145},
        {"Oem1", vk::Oem1, 186},
        {"OemPlus", vk::OemPlus, 187},
        {"OemComma", vk::OemComma, 188},
        {"OemMinus", vk::OemMinus, 189},
        {"OemPeriod", vk::OemPeriod, 190},
        {"Oem2", vk::Oem2, 191},
        {"Oem3", vk::Oem3, 192},
        {"Oem4", vk::Oem4, 219},
        {"Oem5", vk::Oem5, 220},
        {"Digit0", vk::Digit0, 48},
        {"Digit9", vk::Digit9, 57},
        {"Numpad0", vk::Numpad0, 96},
        {"Numpad9", vk::Numpad9, 105},
        {"A", vk::A, 65},
        {"Z", vk::Z, 90},
        {"F1", vk::F1, 112},
        {"F24", vk::F24, 135},
        {"Oem6", vk::Oem6, 221},
        {"Oem7", vk::Oem7, 222},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.code, row.win32) << row.name;
}

} // namespace
