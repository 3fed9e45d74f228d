#include "platform/core/Directory.h"

#include "tests/support/TempDir.h"
#ifdef __linux__
#include "tests/support/Isolated.h"
#endif

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;
using testsupport::Tree;

class MakeDirectoryTest : public testing::Test {
protected:
    TempDir dir_;
    std::string At(const std::string& relative) const { return dir_.prefix() + relative; }
};

TEST_F(MakeDirectoryTest, CreatesExactlyTheNamedDirectory) {
    EXPECT_TRUE(platform::MakeDirectory(At("new")));
    EXPECT_TRUE(fs::is_directory(dir_.path() / "new"));
    EXPECT_EQ(Tree(dir_.path()), (std::vector<std::string>{"new/"}));
}

TEST_F(MakeDirectoryTest, CreatesBelowAnExistingSubdirectory) {
    fs::create_directory(dir_.path() / "sub");
    EXPECT_TRUE(platform::MakeDirectory(At("sub/leaf")));
    EXPECT_EQ(Tree(dir_.path()), (std::vector<std::string>{"sub/", "sub/leaf/"}));
}

TEST_F(MakeDirectoryTest, TakesNonAsciiNamesAsTheyAre) {
#ifdef _WIN32
    // The manifest's UTF-8 code page is what lets the 8-bit call take this name.
    ASSERT_EQ(GetACP(), static_cast<UINT>(CP_UTF8));
#endif
    const std::string name = "\xc3\xa9t\xc3\xa9 \xd0\xb4\xd0\xb8\xd1\x81\xd0\xba";
    EXPECT_TRUE(platform::MakeDirectory(At(name)));
    EXPECT_EQ(Tree(dir_.path()), (std::vector<std::string>{name + "/"}));
}

TEST_F(MakeDirectoryTest, FailsForAnExistingDirectoryAndKeepsItsContent) {
    fs::create_directory(dir_.path() / "d");
    testsupport::WriteFile(dir_.path() / "d" / "keep", "content");
    EXPECT_FALSE(platform::MakeDirectory(At("d")));
    EXPECT_EQ(testsupport::ReadFile(dir_.path() / "d" / "keep"), "content");
}

TEST_F(MakeDirectoryTest, FailsForAFileOfThatName) {
    testsupport::WriteFile(dir_.path() / "f", "data");
    EXPECT_FALSE(platform::MakeDirectory(At("f")));
    EXPECT_TRUE(fs::is_regular_file(dir_.path() / "f"));
    EXPECT_EQ(testsupport::ReadFile(dir_.path() / "f"), "data");
}

TEST_F(MakeDirectoryTest, NeverCreatesAMissingParent) {
    EXPECT_FALSE(platform::MakeDirectory(At("missing/leaf")));
    EXPECT_TRUE(Tree(dir_.path()).empty());
}

TEST_F(MakeDirectoryTest, FailsForTheEmptyPath) {
    EXPECT_FALSE(platform::MakeDirectory(""));
}

TEST_F(MakeDirectoryTest, RefusesAPathWithANulInsteadOfCuttingIt) {
    const std::string path = At("cut") + std::string(1, '\0') + "rest";
    EXPECT_FALSE(platform::MakeDirectory(path));
    EXPECT_TRUE(Tree(dir_.path()).empty());
}

#ifdef _WIN32
// The 8-bit call's limit is the whole path: 247 characters are a directory path on every
// Windows (MAX_PATH - 12 with the NUL), more than MAX_PATH never are.
TEST_F(MakeDirectoryTest, PathLengthIsTheEightBitCallsLimit) {
    const std::size_t base = At("").size();
    const std::string fits(247 - base, 'n');
    EXPECT_TRUE(platform::MakeDirectory(At(fits)));
    EXPECT_FALSE(platform::MakeDirectory(At(std::string(MAX_PATH + 1 - base, 'm'))));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
    EXPECT_EQ(Tree(dir_.path()), (std::vector<std::string>{fits + "/"}));
}
#else
TEST_F(MakeDirectoryTest, NameLengthIsTheFileSystemsLimit) {
    EXPECT_TRUE(platform::MakeDirectory(At(std::string(255, 'n'))));
    EXPECT_FALSE(platform::MakeDirectory(At(std::string(256, 'm'))));
    EXPECT_EQ(Tree(dir_.path()), (std::vector<std::string>{std::string(255, 'n') + "/"}));
}
#endif

TEST_F(MakeDirectoryTest, FailsForATooLongPath) {
    std::string relative;
    while (relative.size() < 70000) {
        relative += "x/";
    }
    EXPECT_FALSE(platform::MakeDirectory(At(relative + "leaf")));
    EXPECT_TRUE(Tree(dir_.path()).empty());
}

#ifndef _WIN32
TEST_F(MakeDirectoryTest, GivesTheDefaultAccessRights) {
    const mode_t mask = umask(0022);
    umask(mask);
    ASSERT_TRUE(platform::MakeDirectory(At("rights")));
    struct stat info = {};
    ASSERT_EQ(stat(At("rights").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0777 & ~mask);
}

#endif

#ifdef __linux__
// A read-only mount binds root too, so this runs as root (as in CI) and as anyone else.
TEST_F(MakeDirectoryTest, FailsInsideAReadOnlyMount) {
    const fs::path ro = dir_.path() / "ro";
    fs::create_directory(ro);
    const auto result = testsupport::InChild(true, [&]() -> std::string {
        if (std::string refused = testsupport::MountReadOnly(ro.string()); !refused.empty()) {
            return refused;
        }
        return platform::MakeDirectory(At("ro/leaf")) ? "made" : "refused";
    });
    if (result.skipped) {
        GTEST_SKIP() << result.report;
    }
    EXPECT_EQ(result.report, "refused");
    EXPECT_FALSE(fs::exists(ro / "leaf"));
}
#endif

#ifdef _WIN32
class DirectoryMakerTest : public MakeDirectoryTest {};

// Windows would make "x." as "x" and open the device for "NUL.1", and say yes to both; only
// the name is judged, so the base's "C:" and a backslash inside the name still work.
TEST_F(DirectoryMakerTest, RefusesANameWindowsWouldNotKeep) {
    fs::create_directory(dir_.path() / "sub");
    const platform::DirectoryMaker make(dir_.prefix());
    for (const char* name : {"x.", "y ", "NUL.1", "nul.07", "COM1", "a:1", "sub\\z.", "CON\\w"}) {
        EXPECT_FALSE(make(At(name))) << name;
    }
    EXPECT_TRUE(make(At("sub\\leaf")));
    EXPECT_EQ(Tree(dir_.path()), (std::vector<std::string>{"sub/", "sub/leaf/"}));
}
#endif

} // namespace
