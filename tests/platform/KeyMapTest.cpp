#include "platform/widgets/KeyMap.h"

#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#if defined(TALLYFOLD_XKB)
#include "platform/widgets/XkbKeymap.h"

#include <xkbcommon/xkbcommon.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#endif

namespace {

namespace vk = platform::vk;

using testsupport::PrintTo;

using platform::NativeKey;
using platform::VirtualKeyFromQt;

constexpr Qt::KeyboardModifiers kNoMods = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kPad = Qt::KeypadModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kAltGr = Qt::GroupSwitchModifier;

// Keys as a synthetic event or the platform names them, without a keymap.
struct KeyCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    NativeKey native;
    platform::Word vk;
};

class VirtualKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(VirtualKeys, MapToTheWin32Code) {
    const KeyCase& c = GetParam();
    EXPECT_EQ(VirtualKeyFromQt(c.key, c.modifiers, c.native), c.vk);
}

constexpr NativeKey kSynthetic{};
constexpr NativeKey Windows(quint32 scanCode, quint32 virtualKey) {
    return {NativeKey::Windows, scanCode, virtualKey, nullptr};
}

INSTANTIATE_TEST_SUITE_P(
    Keys, VirtualKeys,
    testing::Values(
        KeyCase{"PageUp", Qt::Key_PageUp, kNoMods, kSynthetic, vk::Prior},
        KeyCase{"PageDown", Qt::Key_PageDown, kNoMods, kSynthetic, vk::Next},
        KeyCase{"End", Qt::Key_End, kNoMods, kSynthetic, vk::End},
        KeyCase{"Home", Qt::Key_Home, kNoMods, kSynthetic, vk::Home},
        KeyCase{"Left", Qt::Key_Left, kNoMods, kSynthetic, vk::Left},
        KeyCase{"Up", Qt::Key_Up, kNoMods, kSynthetic, vk::Up},
        KeyCase{"Right", Qt::Key_Right, kNoMods, kSynthetic, vk::Right},
        KeyCase{"Down", Qt::Key_Down, kNoMods, kSynthetic, vk::Down},
        KeyCase{"ShiftUpIsStillUp", Qt::Key_Up, kShift, kSynthetic, vk::Up},
        KeyCase{"KeypadHomeWithoutNumLock", Qt::Key_Home, kPad, kSynthetic, vk::Home},
        KeyCase{"Digit0", Qt::Key_0, kNoMods, kSynthetic, vk::Digit0},
        KeyCase{"Digit9", Qt::Key_9, kNoMods, kSynthetic, vk::Digit9},
        KeyCase{"Keypad0", Qt::Key_0, kPad, kSynthetic, vk::Numpad0},
        KeyCase{"Keypad9", Qt::Key_9, kPad, kSynthetic, vk::Numpad9},
        KeyCase{"LetterA", Qt::Key_A, kNoMods, kSynthetic, vk::A},
        KeyCase{"LetterZ", Qt::Key_Z, kShift, kSynthetic, vk::Z},
        KeyCase{"Backspace", Qt::Key_Backspace, kNoMods, kSynthetic, vk::Back},
        KeyCase{"Tab", Qt::Key_Tab, kNoMods, kSynthetic, vk::Tab},
        KeyCase{"Backtab", Qt::Key_Backtab, kShift, kSynthetic, vk::Tab},
        KeyCase{"Return", Qt::Key_Return, kNoMods, kSynthetic, vk::Return},
        KeyCase{"KeypadEnter", Qt::Key_Enter, kPad, kSynthetic, vk::Return},
        KeyCase{"Shift", Qt::Key_Shift, kShift, kSynthetic, vk::Shift},
        KeyCase{"Control", Qt::Key_Control, kNoMods, kSynthetic, vk::Control},
        KeyCase{"Alt", Qt::Key_Alt, kNoMods, kSynthetic, vk::Menu},
        KeyCase{"Escape", Qt::Key_Escape, kNoMods, kSynthetic, vk::Escape},
        KeyCase{"Space", Qt::Key_Space, kNoMods, kSynthetic, vk::Space},
        KeyCase{"Insert", Qt::Key_Insert, kNoMods, kSynthetic, vk::Insert},
        KeyCase{"Delete", Qt::Key_Delete, kNoMods, kSynthetic, vk::Delete},
        KeyCase{"F1", Qt::Key_F1, kNoMods, kSynthetic, vk::F1},
        KeyCase{"F12", Qt::Key_F12, kNoMods, kSynthetic, vk::Function(12)},
        KeyCase{"MainMinus", Qt::Key_Minus, kNoMods, kSynthetic, vk::OemMinus},
        KeyCase{"KeypadMinus", Qt::Key_Minus, kPad, kSynthetic, vk::Subtract},
        KeyCase{"KeypadDecimal", Qt::Key_Period, kPad, kSynthetic, vk::Decimal},
        KeyCase{"KeypadAsterisk", Qt::Key_Asterisk, kPad, kSynthetic, vk::Multiply},
        KeyCase{"UnknownKey", Qt::Key_unknown, kNoMods, kSynthetic, 0},
        // Shift+digit without a word from the platform: the digit of a US keyboard.
        KeyCase{"ShiftedOneWithoutScanCode", Qt::Key_Exclam, kShift, kSynthetic, vk::Digit(1)},
        KeyCase{"ShiftedZeroWithoutScanCode", Qt::Key_ParenRight, kShift, kSynthetic, vk::Digit(0)},
        // Windows names the key that bears the digit, whatever it types.
        KeyCase{"WindowsAzertyAmpersandKey", Qt::Key_Ampersand, kNoMods, Windows(0x02, 0x31),
                vk::Digit(1)},
        KeyCase{"WindowsShiftedOne", Qt::Key_Exclam, kShift, Windows(0x02, 0x31), vk::Digit(1)},
        KeyCase{"WindowsAzertyParenKeyIsNoDigit", Qt::Key_ParenRight, kNoMods, Windows(0x0C, 0xDB),
                0},
        KeyCase{"WindowsInjectedWithoutCodes", Qt::Key_Exclam, kShift, Windows(0, 0), vk::Digit(1)},
        // A keymap that could not be read: the digits Qt names, and no guess from US.
        KeyCase{"XkbWithoutKeymapShiftedOne", Qt::Key_Exclam, kShift,
                NativeKey{NativeKey::Xkb, 10, '!', nullptr}, 0},
        KeyCase{"XkbWithoutKeymapOne", Qt::Key_1, kNoMods,
                NativeKey{NativeKey::Xkb, 10, '1', nullptr}, vk::Digit(1)}),
    [](const auto& info) { return std::string(info.param.name); });

#if defined(TALLYFOLD_XKB)
using platform::XkbKeymap;

// Keys on real layouts, as the X server or the compositor gives them: the keycode, the
// symbol the keymap gives it with the modifiers held, and Qt's key for that symbol.
struct LayoutCase {
    const char* name;
    const char* layout; // an xkb-data layout, or "wtype" for tests/platform/keymaps/wtype.xkb
    const char* variant;
    quint32 keycode;
    Qt::KeyboardModifiers modifiers;
    bool numLock;
    const char* keysym; // what the keymap gives there, checked
    int key;
    platform::Word vk;
};

class Layouts : public testing::TestWithParam<LayoutCase> {
protected:
    static void SetUpTestSuite() {
        const std::filesystem::path root = TALLYFOLD_XKB_ROOT;
        if (!std::filesystem::exists(root / "rules" / "evdev"))
            return;
        // xkb-data alone: no user's or environment's keymaps.
        context_ = xkb_context_new(static_cast<xkb_context_flags>(
            XKB_CONTEXT_NO_DEFAULT_INCLUDES | XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
        xkb_context_include_path_append(context_, root.c_str());
    }
    static void TearDownTestSuite() {
        keymaps_.clear();
        xkb_context_unref(context_);
        context_ = nullptr;
    }

    // The keymap, and its libxkbcommon form for the symbol the key gives.
    struct Compiled {
        xkb_keymap* raw = nullptr;
        std::unique_ptr<XkbKeymap> keymap;
        ~Compiled() { xkb_keymap_unref(raw); }
    };

    static const Compiled& Keymap(const LayoutCase& c) {
        const std::string id = std::string(c.layout) + "(" + c.variant + ")";
        Compiled& compiled = keymaps_[id];
        if (compiled.raw == nullptr) {
            if (std::string(c.layout) == "wtype") {
                std::ifstream in(TALLYFOLD_KEYMAPS "/wtype.xkb");
                std::stringstream text;
                text << in.rdbuf();
                compiled.raw = xkb_keymap_new_from_string(context_, text.str().c_str(),
                                                          XKB_KEYMAP_FORMAT_TEXT_V1,
                                                          XKB_KEYMAP_COMPILE_NO_FLAGS);
            } else {
                const xkb_rule_names names{"evdev", "pc105", c.layout, c.variant, ""};
                compiled.raw =
                    xkb_keymap_new_from_names(context_, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
            }
            if (compiled.raw != nullptr)
                compiled.keymap = std::make_unique<XkbKeymap>(xkb_keymap_ref(compiled.raw));
        }
        return compiled;
    }

    inline static xkb_context* context_ = nullptr;
    inline static std::map<std::string, Compiled> keymaps_;
};

TEST_P(Layouts, DigitKeysAreThoseTheLayoutPutsDigitsOn) {
    const LayoutCase& c = GetParam();
    if (context_ == nullptr)
        GTEST_SKIP() << "no keymaps in " << TALLYFOLD_XKB_ROOT << " (apt-get install xkb-data)";
    const Compiled& compiled = Keymap(c);
    ASSERT_NE(compiled.raw, nullptr)
        << "the keymap " << c.layout << "(" << c.variant << ") does not compile";
    xkb_keymap* raw = compiled.raw;
    xkb_state* state = xkb_state_new(raw);
    ASSERT_NE(state, nullptr);
    xkb_mod_mask_t depressed = 0;
    if (c.modifiers.testFlag(Qt::ShiftModifier))
        depressed |= 1u << xkb_keymap_mod_get_index(raw, XKB_MOD_NAME_SHIFT);
    if (c.modifiers.testFlag(Qt::GroupSwitchModifier))
        depressed |= 1u << xkb_keymap_mod_get_index(raw, "Mod5"); // AltGr, level three
    const xkb_mod_mask_t locked =
        c.numLock ? 1u << xkb_keymap_mod_get_index(raw, XKB_MOD_NAME_NUM) : 0;
    xkb_state_update_mask(state, depressed, 0, locked, 0, 0, 0);
    const xkb_keysym_t keysym = xkb_state_key_get_one_sym(state, c.keycode);
    xkb_state_unref(state);
    char name[64] = "";
    xkb_keysym_get_name(keysym, name, sizeof name);
    ASSERT_STREQ(name, c.keysym) << "the layout has changed under the test";

    const NativeKey native{NativeKey::Xkb, c.keycode, keysym, compiled.keymap.get()};
    EXPECT_EQ(VirtualKeyFromQt(c.key, c.modifiers, native), c.vk);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Layouts,
    testing::Values(
        // AZERTY: the top row bears the digits with Shift; ')' and '!' bear none.
        LayoutCase{"FrAmpersandKeyIsOne", "fr", "", 10, kNoMods, false, "ampersand",
                   Qt::Key_Ampersand, vk::Digit(1)},
        LayoutCase{"FrEacuteKeyIsTwo", "fr", "", 11, kNoMods, false, "eacute", Qt::Key_Eacute,
                   vk::Digit(2)},
        LayoutCase{"FrAgraveKeyIsZero", "fr", "", 19, kNoMods, false, "agrave", Qt::Key_Agrave,
                   vk::Digit(0)},
        LayoutCase{"FrShiftedOne", "fr", "", 10, kShift, false, "1", Qt::Key_1, vk::Digit(1)},
        LayoutCase{"FrAltGrAgraveKeyIsZero", "fr", "", 19, kAltGr, false, "at", Qt::Key_At,
                   vk::Digit(0)},
        LayoutCase{"FrParenRightIsNoDigit", "fr", "", 20, kNoMods, false, "parenright",
                   Qt::Key_ParenRight, 0},
        LayoutCase{"FrExclamIsNoDigit", "fr", "", 61, kNoMods, false, "exclam", Qt::Key_Exclam, 0},
        // QWERTZ: digits as on US; '#' and 'ß' bear none.
        LayoutCase{"DeOne", "de", "", 10, kNoMods, false, "1", Qt::Key_1, vk::Digit(1)},
        LayoutCase{"DeShiftedOne", "de", "", 10, kShift, false, "exclam", Qt::Key_Exclam,
                   vk::Digit(1)},
        LayoutCase{"DeSharpSIsNoDigit", "de", "", 20, kNoMods, false, "ssharp", Qt::Key_ssharp, 0},
        LayoutCase{"DeNumberSignIsNoDigit", "de", "", 51, kNoMods, false, "numbersign",
                   Qt::Key_NumberSign, 0},
        // US international: Shift+6 is a dead circumflex on the 6 key.
        LayoutCase{"UsIntlDeadCircumflexKeyIsSix", "us", "intl", 15, kShift, false,
                   "dead_circumflex", Qt::Key_Dead_Circumflex, vk::Digit(6)},
        LayoutCase{"UsShiftedZero", "us", "", 19, kShift, false, "parenright", Qt::Key_ParenRight,
                   vk::Digit(0)},
        LayoutCase{"DvorakShiftedOne", "us", "dvorak", 10, kShift, false, "exclam", Qt::Key_Exclam,
                   vk::Digit(1)},
        LayoutCase{"DvorakBracketIsNoDigit", "us", "dvorak", 20, kNoMods, false, "bracketleft",
                   Qt::Key_BracketLeft, vk::Oem4},
        // BÉPO: symbols on the top row, the digits with Shift; '#' with Shift left of them.
        LayoutCase{"BepoQuoteKeyIsOne", "fr", "bepo", 10, kNoMods, false, "quotedbl",
                   Qt::Key_QuoteDbl, vk::Digit(1)},
        LayoutCase{"BepoAsteriskKeyIsZero", "fr", "bepo", 19, kNoMods, false, "asterisk",
                   Qt::Key_Asterisk, vk::Digit(0)},
        LayoutCase{"BepoShiftedOne", "fr", "bepo", 10, kShift, false, "1", Qt::Key_1, vk::Digit(1)},
        LayoutCase{"BepoNumberSignIsNoDigit", "fr", "bepo", 49, kShift, false, "numbersign",
                   Qt::Key_NumberSign, 0},
        // Thai and Lao put no ASCII digit on the number row: its keys are the digits of
        // their places, also where they type a digit of their own, which Qt names as
        // another (Thai one on the 2 key). The key right of the row is none.
        LayoutCase{"ThLakkhangyaoKeyIsOne", "th", "", 10, kNoMods, false, "Thai_lakkhangyao",
                   0x0E45, vk::Digit(1)},
        LayoutCase{"ThSlashKeyIsTwo", "th", "", 11, kNoMods, false, "slash", Qt::Key_Slash,
                   vk::Digit(2)},
        LayoutCase{"ThShiftedThaiOneIsTheTwoKey", "th", "", 11, kShift, false, "Thai_leknung",
                   Qt::Key_1, vk::Digit(2)},
        LayoutCase{"ThChochanKeyIsZero", "th", "", 19, kNoMods, false, "Thai_chochan", 0x0E08,
                   vk::Digit(0)},
        LayoutCase{"ThKhokhaiKeyIsNoDigit", "th", "", 20, kNoMods, false, "Thai_khokhai", 0x0E02,
                   0},
        LayoutCase{"LaFirstKeyIsOne", "la", "", 10, kNoMods, false, "U0EA2", 0x0EA2, vk::Digit(1)},
        LayoutCase{"LaShiftedLaoFiveIsTheSevenKey", "la", "", 16, kShift, false, "U0ED5", Qt::Key_5,
                   vk::Digit(7)},
        LayoutCase{"LaTenthKeyIsZero", "la", "", 19, kNoMods, false, "U0E82", 0x0E82, vk::Digit(0)},
        // Devanagari and Bengali digits stand where their places name them.
        LayoutCase{"InDevanagariOne", "in", "", 10, kNoMods, false, "U0967", Qt::Key_1,
                   vk::Digit(1)},
        LayoutCase{"NpShiftedExclamKeyIsOne", "np", "", 10, kShift, false, "exclam", Qt::Key_Exclam,
                   vk::Digit(1)},
        LayoutCase{"BdBengaliZero", "bd", "", 19, kNoMods, false, "U09E6", Qt::Key_0, vk::Digit(0)},
        // The keypad by its own keys, NumLock on and off.
        LayoutCase{"KeypadOneWithNumLock", "us", "", 87, kPad, true, "KP_1", Qt::Key_1,
                   vk::Numpad(1)},
        LayoutCase{"KeypadEndWithoutNumLock", "us", "", 87, kPad, false, "KP_End", Qt::Key_End,
                   vk::End},
        LayoutCase{"ShiftUp", "us", "", 111, kShift, false, "Up", Qt::Key_Up, vk::Up},
        // A virtual keyboard's own keymap numbers its keys from the first code on.
        LayoutCase{"WtypeMinusAtADigitRowCode", "wtype", "", 10, kNoMods, false, "minus",
                   Qt::Key_Minus, vk::OemMinus},
        LayoutCase{"WtypePeriodAtADigitRowCode", "wtype", "", 11, kNoMods, false, "period",
                   Qt::Key_Period, vk::OemPeriod},
        LayoutCase{"WtypeUpAtADigitRowCode", "wtype", "", 12, kNoMods, false, "Up", Qt::Key_Up,
                   vk::Up},
        LayoutCase{"WtypeLetterAtADigitRowCode", "wtype", "", 13, kNoMods, false, "u", Qt::Key_U,
                   vk::Letter('U')},
        LayoutCase{"WtypeOneAtTheFiveKeysCode", "wtype", "", 14, kNoMods, false, "1", Qt::Key_1,
                   vk::Digit(1)}),
    [](const auto& info) { return std::string(info.param.name); });
#endif

TEST(ShiftState, TakesShiftAltAndCtrl) {
    EXPECT_EQ(platform::ShiftStateFromQt(Qt::NoModifier), 0u);
    EXPECT_EQ(platform::ShiftStateFromQt(Qt::KeypadModifier), 0u);
    EXPECT_EQ(platform::ShiftStateFromQt(Qt::ShiftModifier | Qt::ControlModifier),
              platform::ssShift | platform::ssCtrl);
    EXPECT_EQ(platform::ShiftStateFromQt(Qt::AltModifier), unsigned{platform::ssAlt});
}

} // namespace
