#include "series/Naming.h"

#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

namespace {

using testsupport::PrintTo;

using series::ComposeDirName;
using series::FormatNumber;
using series::NumberText;

struct FormatCase {
    const char* name;
    std::int32_t number;
    std::int32_t digits;
    const char* text;
};

class FormatNumberTest : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatNumberTest, GivesTheText) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(FormatNumber(c.number, c.digits).view(), c.text)
        << c.number << " with digits " << c.digits;
}

constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
constexpr auto kMax = std::numeric_limits<std::int32_t>::max();

const FormatCase kFormatCases[] = {
    // The worked examples.
    {"Zero_D1", 0, 1, "0"},
    {"Zero_D3", 0, 3, "000"},
    {"Seven_D1", 7, 1, "7"},
    {"Seven_D2", 7, 2, "07"},
    {"Seven_D3", 7, 3, "007"},
    {"Nine_D2", 9, 2, "09"},
    {"Ten_D2", 10, 2, "10"},
    {"FortyTwo_D3", 42, 3, "042"},
    {"NinetyNine_D3", 99, 3, "099"},
    {"Hundred_D2", 100, 2, "100"},
    {"Hundred_D3", 100, 3, "100"},
    {"NineNineNine_D1", 999, 1, "999"},
    {"Five_D0", 5, 0, "5"},
    // A number at a threshold is wide enough for it.
    {"Nine_D3", 9, 3, "009"},
    {"Ten_D3", 10, 3, "010"},
    {"NinetyNine_D2", 99, 2, "99"},
    {"Zero_D0", 0, 0, "0"},
    {"Zero_D2", 0, 2, "00"},
    {"Twelve_D1", 12, 1, "12"},
    // The three-character store keeps the first three characters.
    {"Thousand_D1", 1000, 1, "100"},
    {"FourDigits_D3", 1234, 3, "123"},
    {"Int32Max_D2", kMax, 2, "214"},
    // Negative numbers are below both thresholds, so they get the zeros.
    {"MinusFive_D1", -5, 1, "-5"},
    {"MinusFive_D2", -5, 2, "0-5"},
    {"MinusFive_D3", -5, 3, "00-"},
    {"MinusFifty_D1", -50, 1, "-50"},
    {"Int32Min_D1", kMin, 1, "-21"},
    // Counts outside 0..3 pad nothing.
    {"Seven_D4", 7, 4, "7"},
    {"Seven_DMinus1", 7, -1, "7"},
    {"Seven_DInt32Min", 7, kMin, "7"},
    {"Seven_DInt32Max", 7, kMax, "7"},
};

INSTANTIATE_TEST_SUITE_P(Table, FormatNumberTest, testing::ValuesIn(kFormatCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FormatNumber, EverySeriesNumberKeepsAllItsDigits) {
    for (std::int32_t digits = 0; digits <= 3; ++digits) {
        for (std::int32_t n = 0; n <= 999; ++n) {
            std::string expected = std::to_string(n);
            if (expected.size() < static_cast<std::size_t>(digits)) {
                expected.insert(0, digits - expected.size(), '0');
            }
            ASSERT_EQ(FormatNumber(n, digits).view(), expected) << n << " digits " << digits;
        }
    }
}

TEST(NumberText, KeepsTheFirstThreeCharacters) {
    EXPECT_EQ(NumberText("abcdef").view(), "abc");
    EXPECT_EQ(NumberText("ab").view(), "ab");
    EXPECT_EQ(NumberText("abcd"), NumberText("abc"));
}

struct ComposeCase {
    const char* name;
    std::string baseName;
    std::string extension;
    std::int32_t placement;
    const char* number;
    std::string expected;
};

class ComposeDirNameTest : public testing::TestWithParam<ComposeCase> {};

TEST_P(ComposeDirNameTest, JoinsTheParts) {
    const ComposeCase& c = GetParam();
    EXPECT_EQ(ComposeDirName(c.baseName, NumberText(c.number), c.extension, c.placement),
              c.expected);
}

const ComposeCase kComposeCases[] = {
    // The worked examples.
    {"NameNoExtension", "disc", "", 0, "07", "disc07"},
    {"NameWithExtension", "disc", "mp3", 0, "07", "disc07.mp3"},
    {"ExtensionPlacementEmptyExtensionKeepsDot", "disc", "", 1, "07", "disc.07"},
    {"ExtensionPlacement", "disc", "bak", 1, "07", "disc.bak07"},
    {"ThreeDigitNumber", "Vol", "", 0, "100", "Vol100"},
    {"BlanksInsideParts", "a b", "x y", 0, "1", "a b1.x y"},
    // Nothing is trimmed, folded or checked.
    {"BlankExtensionIsNotEmpty", "disc", " ", 0, "07", "disc07. "},
    {"BlankExtensionPlacement1", "disc", " ", 1, "07", "disc. 07"},
    {"BlankName", "  ", "", 0, "1", "  1"},
    {"CaseAndBlanksKept", " Disc ", " MP3 ", 0, "2", " Disc 2. MP3 "},
    {"BackslashStays", "a\\b", "c\\d", 1, "3", "a\\b.c\\d3"},
    {"SlashStays", "sub/disc", "", 0, "3", "sub/disc3"},
    {"RefusedCharactersStay", "a*?", "<|>", 0, "1", "a*?1.<|>"},
    {"HighBytesStay", "\xc3\xa9t\xc3\xa9", "\xff", 0, "9",
     "\xc3\xa9t\xc3\xa9"
     "9.\xff"},
    {"EmbeddedNulStays", std::string("a\0b", 3), "", 0, "1", std::string("a\0b1", 4)},
    {"EmptyNameAndExtension", "", "", 0, "5", "5"},
    {"EmptyNamePlacement1", "", "", 1, "5", ".5"},
    // Placements other than 0 and 1 are taken as 0.
    {"PlacementTwoAsName", "disc", "mp3", 2, "07", "disc07.mp3"},
    {"PlacementNegativeAsName", "disc", "", -1, "07", "disc07"},
};

INSTANTIATE_TEST_SUITE_P(Table, ComposeDirNameTest, testing::ValuesIn(kComposeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ComposeDirName, KeepsLongPartsWhole) {
    const std::string longName(5000, 'n');
    const std::string longExt(3000, 'e');
    EXPECT_EQ(ComposeDirName(longName, FormatNumber(7, 3), longExt, 0),
              longName + "007." + longExt);
}

} // namespace
