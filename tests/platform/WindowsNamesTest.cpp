#include "platform/core/WindowsNames.h"

#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using testsupport::PrintTo;

// Microsoft's naming rules for files and directories ("Naming Files, Paths, and
// Namespaces"), not what Wine does: Wine creates "a:1" and "COM¹", Windows does not.
struct NameCase {
    const char* name;
    std::string_view text;
    bool keeps;
};

class WindowsNamesTest : public testing::TestWithParam<NameCase> {};

TEST_P(WindowsNamesTest, KeepsOnlyWhatWindowsCreatesAsNamed) {
    const NameCase& c = GetParam();
    EXPECT_EQ(platform::WindowsKeepsName(c.text), c.keeps) << '"' << c.text << '"';
}

using namespace std::string_view_literals;

const NameCase kCases[] = {
    // Names as the series makes them.
    {"Plain", "disc07", true},
    {"Extension", "disc07.mp3", true},
    {"NumberAfterTheExtension", "disc.bak07", true},
    {"EmptyExtensionNumberAfterIt", "disc.07", true},
    {"BlanksInside", "a b1.x y", true},
    {"LeadingBlank", " disc07", true},
    {"LeadingPeriod", ".disc07", true},
    {"PeriodAndBlankInside", "disc07. x", true},
    {"Utf8", "d\xC3\xAFsc07", true},
    {"Delete",
     "disc\x7F"
     "07",
     true},
    // Trailing periods and blanks are dropped by Windows.
    {"TrailingPeriod", "disc07.x.", false},
    {"EmptyExtensionAfterAPeriod", "disc07..", false},
    {"OneBlankExtension", "disc09. ", false},
    {"TrailingBlank", "disc07 ", false},
    {"OnlyBlanks", "   ", false},
    {"ThreePeriods", "...", false},
    // Devices, in any case, with or without an extension or blanks before it.
    {"Nul", "NUL", false},
    {"NulLower", "nul", false},
    {"NulExtension", "NUL.1", false},
    {"NulNumberAfterTheExtension", "nul.07", false},
    {"NulTwoExtensions", "NUL.tar.gz", false},
    {"NulBlankBeforeTheExtension", "NUL .txt", false},
    {"Con", "CON.07", false},
    {"Prn", "Prn", false},
    {"Aux", "AUX.x1", false},
    {"Com0", "COM0", false},
    {"Com1", "COM1", false},
    {"Com9", "com9.txt", false},
    {"Lpt0", "LPT0", false},
    {"Lpt1", "lpt1", false},
    {"Lpt9", "LPT9.x", false},
    {"ComSuperscript1", "COM\xC2\xB9", false},
    {"ComSuperscript2", "com\xC2\xB2.07", false},
    {"LptSuperscript3", "LPT\xC2\xB3", false},
    // Near misses are ordinary names.
    {"NulWithNumber", "NUL07", true},
    {"NulAsExtension", "disc.NUL", true},
    {"DeviceInside", "xCON", true},
    {"ComAlone", "COM", true},
    {"Com10", "COM10", true},
    {"Lpt10", "LPT10.x", true},
    {"ComSuperscript4", "COM\xE2\x81\xB4", true},
    {"ComLetter", "COMX", true},
    // Reserved characters and control codes.
    {"Less", "a<1", false},
    {"Greater", "a>1", false},
    {"Colon", "a:1", false},
    {"DriveRelative", "C:disc07", false},
    {"Quote", "a\"1", false},
    {"Bar", "a|1", false},
    {"Question", "a?1", false},
    {"Asterisk", "a*1", false},
    {"Code1",
     "a\x01"
     "1",
     false},
    {"Tab", "disc\t07", false},
    {"Code31", "a\x1F", false},
    {"NulByte",
     "a\0"
     "1"sv,
     false},
    // A separator makes a path below the base: every component is judged.
    {"Below", "sub\\disc07", true},
    {"BelowSlash", "sub/disc07", true},
    {"Parent", "..\\disc07", true},
    {"Current", ".\\disc07", true},
    {"DoubledSeparator", "sub\\\\disc07", true},
    {"LeadingSeparator", "\\disc07", true},
    {"LastBelowTrailingPeriod", "sub\\disc07.", false},
    {"InnerTrailingPeriod", "sub.\\disc07", false},
    {"InnerTrailingBlank", "sub /disc07", true},
    {"InnerTrailingBlanks", "sp  \\x1", true},
    {"InnerTwoTrailingPeriods", "sub..\\disc07", false},
    {"LastBelowTrailingBlank", "sub/disc07 ", false},
    {"TrailingSeparatorAfterABlank", "disc07 \\", true},
    {"InnerDevice", "CON\\disc07", false},
    {"LastDevice", "sub/nul.07", false},
    {"InnerColon", "a:b\\disc07", false},
};

INSTANTIATE_TEST_SUITE_P(Table, WindowsNamesTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
