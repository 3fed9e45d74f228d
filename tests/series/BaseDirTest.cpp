#include "series/BaseDir.h"

#include "platform/core/CommandLine.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using testsupport::PrintTo;

using Args = std::vector<std::string>;

struct BaseDirCase {
    const char* name;
    char separator;
    Args args;
    std::string expected;
};

class BaseDirFromArgsTest : public testing::TestWithParam<BaseDirCase> {};

TEST_P(BaseDirFromArgsTest, GivesTheBaseDirectory) {
    const BaseDirCase& c = GetParam();
    EXPECT_EQ(series::BaseDirFromArgs(c.args, c.separator), c.expected);
}

const BaseDirCase kCases[] = {
    // With the backslash, as on Windows.
    {"Win_NoArguments", '\\', {}, ""},
    {"Win_LastOfThreeWins", '\\', {"a", "b", "c"}, "c\\"},
    {"Win_SeparatorAppended", '\\', {R"(C:\Data)"}, R"(C:\Data\)"},
    {"Win_EndingInSeparatorUnchanged", '\\', {R"(C:\Data\)"}, R"(C:\Data\)"},
    {"Win_TwoSeparatorsKept", '\\', {R"(C:\Data\\)"}, R"(C:\Data\\)"},
    {"Win_SingleSeparator", '\\', {"\\"}, "\\"},
    {"Win_DriveOnly", '\\', {"C:"}, R"(C:\)"},
    {"Win_TrailingForwardSlash", '\\', {"C:/Data/"}, "C:/Data/\\"},
    {"Win_Relative", '\\', {"out"}, "out\\"},
    {"Win_SpacesKept", '\\', {"  My Music  "}, "  My Music  \\"},
    {"Win_DotsNotFolded", '\\', {R"(..\.\x)"}, R"(..\.\x\)"},
    {"Win_EarlierLongerArgumentsLeaveNothing", '\\', {"a_very_long_first", "b"}, "b\\"},
    // With the slash, as elsewhere.
    {"Posix_NoArguments", '/', {}, ""},
    {"Posix_LastOfThreeWins", '/', {"a", "b", "c"}, "c/"},
    {"Posix_SeparatorAppended", '/', {"/home/u/Music"}, "/home/u/Music/"},
    {"Posix_Root", '/', {"/"}, "/"},
    {"Posix_TwoSeparatorsKept", '/', {"x//"}, "x//"},
    {"Posix_BackslashIsOrdinary", '/', {"a\\"}, "a\\/"},
    {"Posix_HighBytes", '/', {"\xc3\xa9t\xc3\xa9"}, "\xc3\xa9t\xc3\xa9/"},
    {"Posix_Relative", '/', {"out"}, "out/"},
    // An empty argument never becomes the root; it is left out like the platform does.
    {"EmptyOnlyArgument", '/', {""}, ""},
    {"EmptyLastArgument", '/', {"a", ""}, "a/"},
};

INSTANTIATE_TEST_SUITE_P(Table, BaseDirFromArgsTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BaseDirFromArgs, UsesThePlatformSeparatorByDefault) {
    EXPECT_EQ(series::BaseDirFromArgs({"x"}), std::string("x") + series::kPathSeparator);
#ifdef _WIN32
    EXPECT_EQ(series::kPathSeparator, '\\');
#else
    EXPECT_EQ(series::kPathSeparator, '/');
#endif
}

// The whole way from the process's command line to the base directory on Windows.
TEST(BaseDirFromArgs, TakesTheArgumentsOfAWindowsCommandLine) {
    const auto baseDir = [](const char* line) {
        Args args = platform::SplitCommandLine(line);
        args.erase(args.begin());
        return series::BaseDirFromArgs(args, '\\');
    };
    EXPECT_EQ(baseDir(R"(prog C:\Music "")"), R"(C:\Music\)");
    EXPECT_EQ(baseDir(R"(prog "")"), "");
    EXPECT_EQ(baseDir(R"(prog ")"), "");
    EXPECT_EQ(baseDir(R"(prog a b "My Music ")"), R"(My Music \)");
    EXPECT_EQ(baseDir(R"(prog "D:\")"), R"(D:\)");
}

} // namespace
