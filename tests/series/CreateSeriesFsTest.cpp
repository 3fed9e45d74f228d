// CreateSeries against the real file system, each test in a fresh temporary directory.

#include "series/Series.h"

#include "platform/core/Directory.h"
#include "tests/support/TempDir.h"
#ifdef __linux__
#include "tests/support/Isolated.h"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::Tree;
using testsupport::WriteFile;
using Names = std::vector<std::string>;

class CreateSeriesFs : public testing::Test {
protected:
    testsupport::TempDir dir_;
    int boxes_ = 0;

    // Runs one series with the real directory creation below `baseDir`.
    void Run(const std::string& baseDir, const std::string& name, const std::string& ext, int first,
             int last, int digits, int placement = 0) {
        series::SeriesRequest request;
        request.BaseDir = baseDir;
        request.BaseName = name;
        request.Extension = ext;
        request.First = first;
        request.Last = last;
        request.Digits = digits;
        request.Placement = placement;
        // As the program runs it.
        series::CreateSeries(request, {platform::MakeDirectory, [this](std::string_view message) {
                                           EXPECT_EQ(message, "Cannot create directory.");
                                           ++boxes_;
                                       }});
    }
    void Run(const std::string& name, int first, int last, int digits) {
        Run(dir_.prefix(), name, "", first, last, digits);
    }
    Names Entries() const { return Tree(dir_.path()); }
};

TEST_F(CreateSeriesFs, TypicalRun) {
    Run("disc", 1, 3, 2);
    EXPECT_EQ(boxes_, 0);
    EXPECT_EQ(Entries(), (Names{"disc01/", "disc02/", "disc03/"}));
}

TEST_F(CreateSeriesFs, ExtensionPlacements) {
    Run(dir_.prefix(), "a", "mp3", 1, 2, 1, 0);
    Run(dir_.prefix(), "b", "", 1, 2, 2, 1);
    EXPECT_EQ(boxes_, 0);
    EXPECT_EQ(Entries(), (Names{"a1.mp3/", "a2.mp3/", "b.01/", "b.02/"}));
}

TEST_F(CreateSeriesFs, ExistingDirectoryOfTheSeriesGivesOneBoxAndKeepsItsContent) {
    fs::create_directory(dir_.path() / "disc02");
    WriteFile(dir_.path() / "disc02" / "track", "audio");
    Run("disc", 1, 3, 2);
    EXPECT_EQ(boxes_, 1);
    EXPECT_EQ(Entries(), (Names{"disc01/", "disc02/", "disc02/track", "disc03/"}));
    EXPECT_EQ(ReadFile(dir_.path() / "disc02" / "track"), "audio");
}

TEST_F(CreateSeriesFs, FileOfThatNameGivesOneBoxAndStaysAFile) {
    WriteFile(dir_.path() / "disc2", "notes");
    Run("disc", 1, 3, 1);
    EXPECT_EQ(boxes_, 1);
    EXPECT_EQ(Entries(), (Names{"disc1/", "disc2", "disc3/"}));
    EXPECT_EQ(ReadFile(dir_.path() / "disc2"), "notes");
}

TEST_F(CreateSeriesFs, MissingBaseDirectoryFailsEveryNumberAndIsNotCreated) {
    Run(dir_.prefix() + "missing/", "disc", "", 1, 4, 1);
    EXPECT_EQ(boxes_, 4);
    EXPECT_TRUE(Entries().empty());
}

TEST_F(CreateSeriesFs, SlashInTheNameCreatesBelowAnExistingSubdirectoryOnly) {
    fs::create_directory(dir_.path() / "sub");
    Run("sub/disc", 1, 2, 1);
    EXPECT_EQ(boxes_, 0);
    Run("nosub/disc", 1, 3, 1);
    EXPECT_EQ(boxes_, 3);
    EXPECT_EQ(Entries(), (Names{"sub/", "sub/disc1/", "sub/disc2/"}));
}

// The base followed by the name is the path: a name may climb out of the base or start with
// another separator, and the directory made is the one that path names.
TEST_F(CreateSeriesFs, ANameThatClimbsOutOfTheBaseIsCreatedWhereItsPathLeads) {
    fs::create_directory(dir_.path() / "one");
    fs::create_directory(dir_.path() / "two");
    Run(dir_.prefix() + "one/", "../two/x", "", 1, 2, 1);
    EXPECT_EQ(boxes_, 0);
    EXPECT_EQ(Entries(), (Names{"one/", "two/", "two/x1/", "two/x2/"}));
}

#ifndef _WIN32
TEST_F(CreateSeriesFs, ANameStartingWithTheSeparatorStaysBelowTheBase) {
    fs::create_directory(dir_.path() / "base");
    const std::string base = dir_.prefix() + "base/";
    // Taken alone the name would be absolute and name dir_/abs1.
    Run(base, dir_.prefix() + "abs", "", 1, 1, 1);
    EXPECT_EQ(boxes_, 1);
    Run(base, "/rooted", "", 1, 2, 1);
    EXPECT_EQ(boxes_, 1);
    // base//rooted1 and base/rooted1 are one path.
    Run(base, "rooted", "", 1, 1, 1);
    EXPECT_EQ(boxes_, 2);
    EXPECT_EQ(Entries(), (Names{"base/", "base/rooted1/", "base/rooted2/"}));
}
#endif

TEST_F(CreateSeriesFs, RefusedNamesFailEveryNumber) {
    // 254 characters and a number make a component longer than the file system takes.
    Run(std::string(254, 'L'), 10, 12, 2);
    EXPECT_EQ(boxes_, 3);
    // A NUL must not cut the name into a shorter one that could be created.
    Run(std::string("ab\0cd", 5), 1, 2, 1);
    EXPECT_EQ(boxes_, 5);
    Run(dir_.prefix(), "ok", std::string(1, '\0'), 1, 1, 1);
    EXPECT_EQ(boxes_, 6);
    EXPECT_TRUE(Entries().empty());
}

#ifdef _WIN32
// On Windows the 8-bit calls limit the whole path, not a component: 247 characters are a
// directory path on every version (MAX_PATH - 12 with the NUL); more than MAX_PATH never is.
// In between, Windows and Wine differ, so neither is asserted.
TEST_F(CreateSeriesFs, LongestAcceptedPathIsCreated) {
    const std::size_t base = dir_.prefix().size();
    const std::string fits(247 - base - 2, 'L');
    Run(fits, 10, 11, 2);
    EXPECT_EQ(boxes_, 0);
    EXPECT_EQ(Entries(), (Names{fits + "10/", fits + "11/"}));
    Run(std::string(MAX_PATH + 1 - base - 2, 'M'), 10, 11, 2);
    EXPECT_EQ(boxes_, 2);
    EXPECT_EQ(Entries(), (Names{fits + "10/", fits + "11/"}));
}
#else
TEST_F(CreateSeriesFs, LongestAcceptedComponentIsCreated) {
    Run(std::string(253, 'L'), 10, 11, 2);
    EXPECT_EQ(boxes_, 0);
    EXPECT_EQ(Entries(), (Names{std::string(253, 'L') + "10/", std::string(253, 'L') + "11/"}));
}
#endif

TEST_F(CreateSeriesFs, NonAsciiNameCreatesThatName) {
    const std::string name = "\xd0\xb4\xd0\xb8\xd1\x81\xd0\xba \xe9\x9f\xb3";
    Run(dir_.prefix(), name, "\xc3\xa9", 1, 1, 1);
    EXPECT_EQ(boxes_, 0);
    EXPECT_EQ(Entries(), (Names{name + "1.\xc3\xa9/"}));
}

TEST_F(CreateSeriesFs, WholeRangeMakesAThousandDirectories) {
    for (const int digits : {3, 1}) {
        testsupport::TempDir dir;
        Run(dir.prefix(), "n", "", 0, 999, digits);
        EXPECT_EQ(boxes_, 0);
        Names expected;
        for (int n = 0; n <= 999; ++n) {
            std::string number = std::to_string(n);
            if (digits == 3) {
                number.insert(0, 3 - number.size(), '0');
            }
            expected.push_back("n" + number + "/");
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Tree(dir.path()), expected) << "digits " << digits;
    }
}

TEST_F(CreateSeriesFs, RepeatedRunGivesOneBoxEachAndChangesNothing) {
    Run("disc", 1, 3, 2);
    WriteFile(dir_.path() / "disc01" / "kept", "x");
    const Names before = Entries();
    boxes_ = 0;
    Run("disc", 1, 3, 2);
    EXPECT_EQ(boxes_, 3);
    EXPECT_EQ(Entries(), before);
    EXPECT_EQ(ReadFile(dir_.path() / "disc01" / "kept"), "x");
}

TEST_F(CreateSeriesFs, EmptyBaseDirCreatesInTheCurrentDirectory) {
    const fs::path previous = fs::current_path();
    fs::current_path(dir_.path());
    Run("", "here", "", 1, 2, 1);
    fs::current_path(previous);
    EXPECT_EQ(boxes_, 0);
    EXPECT_EQ(Entries(), (Names{"here1/", "here2/"}));
}

TEST_F(CreateSeriesFs, NothingToDoTouchesNothing) {
    Run("", 1, 3, 1);
    Run("disc", 5, 4, 1);
    EXPECT_EQ(boxes_, 0);
    EXPECT_TRUE(Entries().empty());
}

#ifdef __linux__
// A read-only mount binds root too, so this runs as root (as in CI) and as anyone else.
TEST_F(CreateSeriesFs, ReadOnlyBaseDirectoryFailsEveryNumber) {
    const fs::path base = dir_.path() / "ro";
    fs::create_directory(base);
    const auto result = testsupport::InChild(true, [&]() -> std::string {
        if (std::string refused = testsupport::MountReadOnly(base.string()); !refused.empty()) {
            return refused;
        }
        Run(base.string() + "/", "disc", "", 1, 3, 1);
        return std::to_string(boxes_);
    });
    if (result.skipped) {
        GTEST_SKIP() << result.report;
    }
    EXPECT_EQ(result.report, "3");
    EXPECT_EQ(Entries(), (Names{"ro/"}));
}
#endif

} // namespace
