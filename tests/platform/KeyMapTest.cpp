#include "platform/widgets/KeyMap.h"

#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using testsupport::PrintTo;

using platform::ScanCodeSet;
using platform::VirtualKeyFromQt;

struct KeyCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    quint32 scanCode;
    ScanCodeSet scanCodes;
    platform::Word vk;
};

class VirtualKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(VirtualKeys, MapToTheWin32Code) {
    const KeyCase& c = GetParam();
    EXPECT_EQ(VirtualKeyFromQt(c.key, c.modifiers, c.scanCode, c.scanCodes), c.vk);
}

constexpr auto None = ScanCodeSet::None;
constexpr auto Xkb = ScanCodeSet::Xkb;
constexpr auto Set1 = ScanCodeSet::Set1;
constexpr Qt::KeyboardModifiers kNoMods = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kPad = Qt::KeypadModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;

INSTANTIATE_TEST_SUITE_P(
    Keys, VirtualKeys,
    testing::Values(KeyCase{"PageUp", Qt::Key_PageUp, kNoMods, 0, None, 33},
                    KeyCase{"PageDown", Qt::Key_PageDown, kNoMods, 0, None, 34},
                    KeyCase{"End", Qt::Key_End, kNoMods, 0, None, 35},
                    KeyCase{"Home", Qt::Key_Home, kNoMods, 0, None, 36},
                    KeyCase{"Left", Qt::Key_Left, kNoMods, 0, None, 37},
                    KeyCase{"Up", Qt::Key_Up, kNoMods, 0, None, 38},
                    KeyCase{"Right", Qt::Key_Right, kNoMods, 0, None, 39},
                    KeyCase{"Down", Qt::Key_Down, kNoMods, 0, None, 40},
                    KeyCase{"ShiftUpIsStillUp", Qt::Key_Up, kShift, 0, None, 38},
                    KeyCase{"KeypadHomeWithoutNumLock", Qt::Key_Home, kPad, 0, None, 36},
                    KeyCase{"Digit0", Qt::Key_0, kNoMods, 0, None, 48},
                    KeyCase{"Digit9", Qt::Key_9, kNoMods, 0, None, 57},
                    KeyCase{"Keypad0", Qt::Key_0, kPad, 0, None, 96},
                    KeyCase{"Keypad9", Qt::Key_9, kPad, 0, None, 105},
                    KeyCase{"LetterA", Qt::Key_A, kNoMods, 0, None, 65},
                    KeyCase{"LetterZ", Qt::Key_Z, kShift, 0, None, 90},
                    KeyCase{"Backspace", Qt::Key_Backspace, kNoMods, 0, None, 8},
                    KeyCase{"Tab", Qt::Key_Tab, kNoMods, 0, None, 9},
                    KeyCase{"Backtab", Qt::Key_Backtab, kShift, 0, None, 9},
                    KeyCase{"Return", Qt::Key_Return, kNoMods, 0, None, 13},
                    KeyCase{"KeypadEnter", Qt::Key_Enter, kPad, 0, None, 13},
                    KeyCase{"Shift", Qt::Key_Shift, kShift, 0, None, 16},
                    KeyCase{"Control", Qt::Key_Control, kNoMods, 0, None, 17},
                    KeyCase{"Alt", Qt::Key_Alt, kNoMods, 0, None, 18},
                    KeyCase{"Escape", Qt::Key_Escape, kNoMods, 0, None, 27},
                    KeyCase{"Space", Qt::Key_Space, kNoMods, 0, None, 32},
                    KeyCase{"Insert", Qt::Key_Insert, kNoMods, 0, None, 45},
                    KeyCase{"Delete", Qt::Key_Delete, kNoMods, 0, None, 46},
                    KeyCase{"F1", Qt::Key_F1, kNoMods, 0, None, 112},
                    KeyCase{"F12", Qt::Key_F12, kNoMods, 0, None, 123},
                    KeyCase{"MainMinus", Qt::Key_Minus, kNoMods, 0, None, 189},
                    KeyCase{"KeypadMinus", Qt::Key_Minus, kPad, 0, None, 109},
                    KeyCase{"KeypadDecimal", Qt::Key_Period, kPad, 0, None, 110},
                    KeyCase{"KeypadAsterisk", Qt::Key_Asterisk, kPad, 0, None, 106},
                    KeyCase{"UnknownKey", Qt::Key_unknown, kNoMods, 0, None, 0},
                    // Shift+digit: Qt names the symbol, the key is still the digit.
                    KeyCase{"ShiftedOneWithoutScanCode", Qt::Key_Exclam, kShift, 0, None, '1'},
                    KeyCase{"ShiftedZeroWithoutScanCode", Qt::Key_ParenRight, kShift, 0, None, '0'},
                    KeyCase{"XkbShiftedOneByScanCode", Qt::Key_Exclam, kShift, 10, Xkb, '1'},
                    KeyCase{"XkbNinthKeyIsNine", Qt::Key_ParenLeft, kShift, 18, Xkb, '9'},
                    KeyCase{"XkbTenthKeyIsZero", Qt::Key_ParenRight, kShift, 19, Xkb, '0'},
                    KeyCase{"XkbAzertyUnshiftedDigitRow", Qt::Key_Ampersand, kNoMods, 10, Xkb, '1'},
                    KeyCase{"XkbLetterKeepsItsKey", Qt::Key_Q, kNoMods, 24, Xkb, 'Q'},
                    KeyCase{"Set1ShiftedOneByScanCode", Qt::Key_Exclam, kShift, 0x02, Set1, '1'},
                    KeyCase{"Set1TenthKeyIsZero", Qt::Key_ParenRight, kShift, 0x0B, Set1, '0'},
                    KeyCase{"Set1CodeTenMeansNine", Qt::Key_ParenLeft, kShift, 0x0A, Set1, '9'},
                    KeyCase{"KeypadDigitIgnoresScanCode", Qt::Key_1, kPad, 10, Xkb, 97},
                    KeyCase{"ScanCodeIgnoredWithoutSet", Qt::Key_Q, kNoMods, 10, None, 'Q'}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShiftState, TakesShiftAltAndCtrl) {
    EXPECT_EQ(platform::ShiftStateFromQt(Qt::NoModifier), 0u);
    EXPECT_EQ(platform::ShiftStateFromQt(Qt::KeypadModifier), 0u);
    EXPECT_EQ(platform::ShiftStateFromQt(Qt::ShiftModifier | Qt::ControlModifier),
              platform::ssShift | platform::ssCtrl);
    EXPECT_EQ(platform::ShiftStateFromQt(Qt::AltModifier), unsigned{platform::ssAlt});
}

} // namespace
