// The named key codes against the values Win32 gives them: handlers compare with these,
// so a wrong one would make a key go unnoticed. The Windows build holds each against
// <windows.h>; elsewhere, where there is no such header, against its numbers, the one
// place they stand in the tests.
#include "platform/core/Keys.h"

#ifdef _WIN32
#include "platform/core/Win32.h"
#else
#include <gtest/gtest.h>
#endif

namespace {

namespace vk = platform::vk;

#ifdef _WIN32
static_assert(vk::Back == VK_BACK);
static_assert(vk::Tab == VK_TAB);
static_assert(vk::Clear == VK_CLEAR);
static_assert(vk::Return == VK_RETURN);
static_assert(vk::Shift == VK_SHIFT);
static_assert(vk::Control == VK_CONTROL);
static_assert(vk::Menu == VK_MENU);
static_assert(vk::Pause == VK_PAUSE);
static_assert(vk::Capital == VK_CAPITAL);
static_assert(vk::Escape == VK_ESCAPE);
static_assert(vk::Space == VK_SPACE);
static_assert(vk::Prior == VK_PRIOR);
static_assert(vk::Next == VK_NEXT);
static_assert(vk::End == VK_END);
static_assert(vk::Home == VK_HOME);
static_assert(vk::Left == VK_LEFT);
static_assert(vk::Up == VK_UP);
static_assert(vk::Right == VK_RIGHT);
static_assert(vk::Down == VK_DOWN);
static_assert(vk::Snapshot == VK_SNAPSHOT);
static_assert(vk::Insert == VK_INSERT);
static_assert(vk::Delete == VK_DELETE);
// Win32 names no macro for digits and letters: their codes are the characters.
static_assert(vk::Digit(0) == '0' && vk::Digit0 == '0');
static_assert(vk::Digit(9) == '9' && vk::Digit9 == '9');
static_assert(vk::Letter('A') == 'A' && vk::A == 'A');
static_assert(vk::Letter('Z') == 'Z' && vk::Z == 'Z');
static_assert(vk::LWin == VK_LWIN);
static_assert(vk::RWin == VK_RWIN);
static_assert(vk::Apps == VK_APPS);
static_assert(vk::Numpad(0) == VK_NUMPAD0 && vk::Numpad0 == VK_NUMPAD0);
static_assert(vk::Numpad(9) == VK_NUMPAD9 && vk::Numpad9 == VK_NUMPAD9);
static_assert(vk::Multiply == VK_MULTIPLY);
static_assert(vk::Add == VK_ADD);
static_assert(vk::Separator == VK_SEPARATOR);
static_assert(vk::Subtract == VK_SUBTRACT);
static_assert(vk::Decimal == VK_DECIMAL);
static_assert(vk::Divide == VK_DIVIDE);
static_assert(vk::Function(1) == VK_F1 && vk::F1 == VK_F1);
static_assert(vk::Function(24) == VK_F24 && vk::F24 == VK_F24);
static_assert(vk::NumLock == VK_NUMLOCK);
static_assert(vk::Scroll == VK_SCROLL);
static_assert(vk::Oem1 == VK_OEM_1);
static_assert(vk::OemPlus == VK_OEM_PLUS);
static_assert(vk::OemComma == VK_OEM_COMMA);
static_assert(vk::OemMinus == VK_OEM_MINUS);
static_assert(vk::OemPeriod == VK_OEM_PERIOD);
static_assert(vk::Oem2 == VK_OEM_2);
static_assert(vk::Oem3 == VK_OEM_3);
static_assert(vk::Oem4 == VK_OEM_4);
static_assert(vk::Oem5 == VK_OEM_5);
static_assert(vk::Oem6 == VK_OEM_6);
static_assert(vk::Oem7 == VK_OEM_7);
#else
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
#endif

} // namespace
