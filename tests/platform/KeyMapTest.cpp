#include "platform/widgets/KeyMap.h"

#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

namespace vk = platform::vk;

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
    testing::Values(
        KeyCase{"PageUp", Qt::Key_PageUp, kNoMods, 0, None, vk::Prior},
        KeyCase{"PageDown", Qt::Key_PageDown, kNoMods, 0, None, vk::Next},
        KeyCase{"End", Qt::Key_End, kNoMods, 0, None, vk::End},
        KeyCase{"Home", Qt::Key_Home, kNoMods, 0, None, vk::Home},
        KeyCase{"Left", Qt::Key_Left, kNoMods, 0, None, vk::Left},
        KeyCase{"Up", Qt::Key_Up, kNoMods, 0, None, vk::Up},
        KeyCase{"Right", Qt::Key_Right, kNoMods, 0, None, vk::Right},
        KeyCase{"Down", Qt::Key_Down, kNoMods, 0, None, vk::Down},
        KeyCase{"ShiftUpIsStillUp", Qt::Key_Up, kShift, 0, None, vk::Up},
        KeyCase{"KeypadHomeWithoutNumLock", Qt::Key_Home, kPad, 0, None, vk::Home},
        KeyCase{"Digit0", Qt::Key_0, kNoMods, 0, None, vk::Digit0},
        KeyCase{"Digit9", Qt::Key_9, kNoMods, 0, None, vk::Digit9},
        KeyCase{"Keypad0", Qt::Key_0, kPad, 0, None, vk::Numpad0},
        KeyCase{"Keypad9", Qt::Key_9, kPad, 0, None, vk::Numpad9},
        KeyCase{"LetterA", Qt::Key_A, kNoMods, 0, None, vk::A},
        KeyCase{"LetterZ", Qt::Key_Z, kShift, 0, None, vk::Z},
        KeyCase{"Backspace", Qt::Key_Backspace, kNoMods, 0, None, vk::Back},
        KeyCase{"Tab", Qt::Key_Tab, kNoMods, 0, None, vk::Tab},
        KeyCase{"Backtab", Qt::Key_Backtab, kShift, 0, None, vk::Tab},
        KeyCase{"Return", Qt::Key_Return, kNoMods, 0, None, vk::Return},
        KeyCase{"KeypadEnter", Qt::Key_Enter, kPad, 0, None, vk::Return},
        KeyCase{"Shift", Qt::Key_Shift, kShift, 0, None, vk::Shift},
        KeyCase{"Control", Qt::Key_Control, kNoMods, 0, None, vk::Control},
        KeyCase{"Alt", Qt::Key_Alt, kNoMods, 0, None, vk::Menu},
        KeyCase{"Escape", Qt::Key_Escape, kNoMods, 0, None, vk::Escape},
        KeyCase{"Space", Qt::Key_Space, kNoMods, 0, None, vk::Space},
        KeyCase{"Insert", Qt::Key_Insert, kNoMods, 0, None, vk::Insert},
        KeyCase{"Delete", Qt::Key_Delete, kNoMods, 0, None, vk::Delete},
        KeyCase{"F1", Qt::Key_F1, kNoMods, 0, None, vk::F1},
        KeyCase{"F12", Qt::Key_F12, kNoMods, 0, None, vk::Function(12)},
        KeyCase{"MainMinus", Qt::Key_Minus, kNoMods, 0, None, vk::OemMinus},
        KeyCase{"KeypadMinus", Qt::Key_Minus, kPad, 0, None, vk::Subtract},
        KeyCase{"KeypadDecimal", Qt::Key_Period, kPad, 0, None, vk::Decimal},
        KeyCase{"KeypadAsterisk", Qt::Key_Asterisk, kPad, 0, None, vk::Multiply},
        KeyCase{"UnknownKey", Qt::Key_unknown, kNoMods, 0, None, 0},
        // Shift+digit: Qt names the symbol, the key is still the digit.
        KeyCase{"ShiftedOneWithoutScanCode", Qt::Key_Exclam, kShift, 0, None, vk::Digit(1)},
        KeyCase{"ShiftedZeroWithoutScanCode", Qt::Key_ParenRight, kShift, 0, None, vk::Digit(0)},
        KeyCase{"XkbShiftedOneByScanCode", Qt::Key_Exclam, kShift, 10, Xkb, vk::Digit(1)},
        KeyCase{"XkbNinthKeyIsNine", Qt::Key_ParenLeft, kShift, 18, Xkb, vk::Digit(9)},
        KeyCase{"XkbTenthKeyIsZero", Qt::Key_ParenRight, kShift, 19, Xkb, vk::Digit(0)},
        KeyCase{"XkbAzertyUnshiftedDigitRow", Qt::Key_Ampersand, kNoMods, 10, Xkb, vk::Digit(1)},
        KeyCase{"XkbLetterKeepsItsKey", Qt::Key_Q, kNoMods, 24, Xkb, vk::Letter('Q')},
        KeyCase{"Set1ShiftedOneByScanCode", Qt::Key_Exclam, kShift, 0x02, Set1, vk::Digit(1)},
        KeyCase{"Set1TenthKeyIsZero", Qt::Key_ParenRight, kShift, 0x0B, Set1, vk::Digit(0)},
        KeyCase{"Set1CodeTenMeansNine", Qt::Key_ParenLeft, kShift, 0x0A, Set1, vk::Digit(9)},
        KeyCase{"KeypadDigitIgnoresScanCode", Qt::Key_1, kPad, 10, Xkb, vk::Numpad(1)},
        // A virtual keyboard's keymap (wtype's, say) numbers its keys from the first code.
        KeyCase{"XkbVirtualUpAtADigitRowCode", Qt::Key_Up, kNoMods, 10, Xkb, vk::Up},
        KeyCase{"XkbVirtualPageDownAtADigitRowCode", Qt::Key_PageDown, kNoMods, 19, Xkb, vk::Next},
        KeyCase{"XkbVirtualLetterAtADigitRowCode", Qt::Key_U, kNoMods, 11, Xkb, vk::Letter('U')},
        KeyCase{"Set1SoftwareHomeAtADigitRowCode", Qt::Key_Home, kNoMods, 0x05, Set1, vk::Home},
        KeyCase{"ScanCodeIgnoredWithoutSet", Qt::Key_Q, kNoMods, 10, None, vk::Letter('Q')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShiftState, TakesShiftAltAndCtrl) {
    EXPECT_EQ(platform::ShiftStateFromQt(Qt::NoModifier), 0u);
    EXPECT_EQ(platform::ShiftStateFromQt(Qt::KeypadModifier), 0u);
    EXPECT_EQ(platform::ShiftStateFromQt(Qt::ShiftModifier | Qt::ControlModifier),
              platform::ssShift | platform::ssCtrl);
    EXPECT_EQ(platform::ShiftStateFromQt(Qt::AltModifier), unsigned{platform::ssAlt});
}

} // namespace
