#include "platform/core/CommandLine.h"

#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using testsupport::PrintTo;

using Args = std::vector<std::string>;

struct SplitCase {
    const char* name;
    std::string commandLine;
    Args expected;
};

class SplitCommandLineTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLineTest, Splits) {
    EXPECT_EQ(platform::SplitCommandLine(GetParam().commandLine), GetParam().expected);
}

const SplitCase kSplitCases[] = {
    {"Empty", "", {}},
    {"OnlySeparators", " \t \r\n ", {}},
    {"PlainWords", "prog a b c", {"prog", "a", "b", "c"}},
    {"RunsOfSeparatorsAndEnds", "  prog   a  ", {"prog", "a"}},
    {"QuotedKeepsSpaces",
     R"("C:\Program Files\t.exe" "My Music")",
     {R"(C:\Program Files\t.exe)", "My Music"}},
    {"SpacesJustInsideQuotes", R"(prog "  in  ")", {"prog", "  in  "}},
    {"QuotedStretchesAlternate", R"(prog a"b c"d)", {"prog", "ab cd"}},
    {"EmptyPairInsideArgument", R"(prog a""b)", {"prog", "ab"}},
    {"EmptyPairLast", R"(prog C:\Data "")", {"prog", R"(C:\Data)"}},
    {"OnlyEmptyPairs", R"(prog "" """" "")", {"prog"}},
    {"EmptyPairBeforeArgument", R"(prog ""x)", {"prog", "x"}},
    {"LoneQuoteAtEnd", R"(prog a ")", {"prog", "a"}},
    {"UnclosedQuoteRunsToEnd", R"(prog "a b  c)", {"prog", "a b  c"}},
    {"UnclosedAfterEmptyPair", R"(prog """x y)", {"prog", "x y"}},
    {"BackslashBeforeClosingQuoteStays",
     R"(prog "C:\My Data\" next)",
     {"prog", R"(C:\My Data\)", "next"}},
    {"BackslashQuoteIsNoEscape", R"(prog a\"b c)", {"prog", "a\\b c"}},
    {"TabsAndControlCharsSeparate",
     "prog\ta\x01"
     "b\x1f"
     "c\x0b"
     "d",
     {"prog", "a", "b", "c", "d"}},
    {"Code33IsOrdinary", "prog !a!", {"prog", "!a!"}},
    {"HighBytesOrdinary", "prog \xe9t\xe9 \x80\xff", {"prog", "\xe9t\xe9", "\x80\xff"}},
    {"NulEndsTheText", std::string("prog a\0b c", 10), {"prog", "a"}},
};

INSTANTIATE_TEST_SUITE_P(Table, SplitCommandLineTest, testing::ValuesIn(kSplitCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SplitCommandLine, NoArgumentIsEverEmpty) {
    for (const char* line : {R"(")", R"("")", R"(""")", R"(a "" " ")", R"(a """""")", "\"\t\""}) {
        for (const std::string& arg : platform::SplitCommandLine(line)) {
            EXPECT_FALSE(arg.empty()) << "in [" << line << "]";
        }
    }
}

#ifndef _WIN32
TEST(ArgumentList, SkipsProgramPathAndEmptyArguments) {
    const char* argv[] = {"prog", "", "a", "", "b c", "", nullptr};
    EXPECT_EQ(platform::ArgumentList(6, argv), (Args{"a", "b c"}));
}

TEST(ArgumentList, KeepsArgumentsAsGiven) {
    const char* argv[] = {"prog", " x ", "\"q\"", "\xc3\xa9", "a\\", nullptr};
    EXPECT_EQ(platform::ArgumentList(5, argv), (Args{" x ", "\"q\"", "\xc3\xa9", "a\\"}));
}

TEST(ArgumentList, NoArguments) {
    const char* argv[] = {"prog", nullptr};
    EXPECT_TRUE(platform::ArgumentList(1, argv).empty());
    EXPECT_TRUE(platform::ArgumentList(0, argv).empty());
}
#endif

} // namespace
