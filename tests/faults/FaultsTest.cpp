// Series creation with the program's own directory operations where the system refuses:
// read-only and full file systems, a base the user may not write, symlinks in the way and
// bases that are no directory. Every number that cannot be made gives exactly one box, and
// the tree that was there before is byte for byte what it was.

#include "series/Series.h"

#include "platform/core/Directory.h"
#include "tests/support/Isolated.h"
#include "tests/support/Snapshot.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::WriteFile;
using Names = std::vector<std::string>;

std::string Join(const Names& names) {
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : ", ") + name;
    }
    return "[" + text + "]";
}

// The outcome of one run as one line, so that a child can hand it back as text.
std::string Outcome(int boxes, const Names& created, const Names& changed) {
    return "boxes " + std::to_string(boxes) + "; new " + Join(created) + "; changed " +
           Join(changed);
}

// <name><first>..<name><last>, two digits, in baseDir, as the program runs it; returns the
// boxes. `whileBoxIsUp` runs as each box is shown, as another program could meanwhile.
int RunSeries(const std::string& baseDir, int first, int last,
              const std::function<void()>& whileBoxIsUp = {}, const std::string& name = "disc") {
    series::SeriesRequest request;
    request.BaseDir = baseDir;
    request.BaseName = name;
    request.First = first;
    request.Last = last;
    request.Digits = 2;
    int boxes = 0; // a box with another text counts 1000, so that it cannot pass unseen
    series::CreateSeries(request, {platform::MakeDirectory, [&](std::string_view message) {
                                       boxes += message == "Cannot create directory." ? 1 : 1000;
                                       if (whileBoxIsUp) {
                                           whileBoxIsUp();
                                       }
                                   }});
    return boxes;
}

// Runs the series with `run` and tells what happened to the tree below `watch`.
std::string Observe(const fs::path& watch, const std::function<int()>& run) {
    const testsupport::Snapshot before = testsupport::TakeSnapshot(watch);
    const int boxes = run();
    const testsupport::Snapshot after = testsupport::TakeSnapshot(watch);
    return Outcome(boxes, testsupport::NewEntries(before, after),
                   testsupport::Changed(before, after));
}

std::string Errno(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// Some content to keep: a file, a directory with a file, and an entry of the series.
void Fill(const fs::path& dir) {
    WriteFile(dir / "keep", "kept content");
    fs::create_directory(dir / "sub");
    WriteFile(dir / "sub" / "inner", "inner content");
    fs::create_directory(dir / "disc02");
}

std::string Numbered(int first, int last) {
    Names names;
    for (int n = first; n <= last; ++n) {
        names.push_back((n < 10 ? "disc0" : "disc") + std::to_string(n) + "/");
    }
    return Join(names);
}

class Faults : public testing::Test {
protected:
    testsupport::TempDir dir_;
};

TEST_F(Faults, ReadOnlyFileSystemFailsEveryNumberEvenForRoot) {
    const fs::path mnt = dir_.path() / "ro";
    fs::create_directory(mnt);
    const auto result = testsupport::InChild(true, [&]() -> std::string {
        if (mount("tallyfold-test", mnt.c_str(), "tmpfs", 0, "size=1m") != 0) {
            return testsupport::kSkip + Errno("cannot mount a tmpfs");
        }
        Fill(mnt);
        if (mount(nullptr, mnt.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
            return Errno("remount read-only");
        }
        return Observe(mnt, [&] { return RunSeries(mnt.string() + "/", 1, 5); });
    });
    if (result.skipped) {
        GTEST_SKIP() << result.report;
    }
    EXPECT_EQ(result.report, Outcome(5, {}, {}));
}

TEST_F(Faults, FullFileSystemMakesWhatFitsAndOneBoxForEveryOtherNumber) {
    const fs::path mnt = dir_.path() / "full";
    fs::create_directory(mnt);
    const auto result = testsupport::InChild(true, [&]() -> std::string {
        if (mount("tallyfold-test", mnt.c_str(), "tmpfs", 0, "size=1m,nr_inodes=8") != 0) {
            return testsupport::kSkip + Errno("cannot mount a tmpfs");
        }
        WriteFile(mnt / "keep", "kept content");
        struct statvfs info = {};
        if (statvfs(mnt.c_str(), &info) != 0) {
            return Errno("statvfs");
        }
        const int fit = static_cast<int>(info.f_favail);
        if (fit < 1 || fit > 10) {
            return "the tmpfs takes " + std::to_string(fit) + " more entries, not a few";
        }
        const std::string outcome =
            Observe(mnt, [&] { return RunSeries(mnt.string() + "/", 1, 20); });
        const std::string expected =
            "boxes " + std::to_string(20 - fit) + "; new " + Numbered(1, fit) + "; changed []";
        return outcome == expected ? "as expected" : outcome + " (expected " + expected + ")";
    });
    if (result.skipped) {
        GTEST_SKIP() << result.report;
    }
    EXPECT_EQ(result.report, "as expected");
}

// As root, uid 65534 in a root-owned base; as anyone else, the user in a base of their own
// whose write permission is taken away (root's would be ignored).
TEST_F(Faults, ABaseTheUserMayNotWriteGetsOneBoxPerNumber) {
    const fs::path base = dir_.path() / "base";
    fs::create_directory(base);
    Fill(base);
    if (geteuid() != 0) {
        const auto write =
            fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
        fs::permissions(base, write, fs::perm_options::remove);
        const bool writable = access(base.c_str(), W_OK) == 0;
        const std::string outcome = Observe(
            dir_.path(), [&] { return writable ? -1 : RunSeries(base.string() + "/", 1, 4); });
        fs::permissions(base, fs::perms::owner_write, fs::perm_options::add);
        if (writable) {
            GTEST_SKIP() << "this user writes where the permissions forbid it";
        }
        EXPECT_EQ(outcome, Outcome(4, {}, {}));
        return;
    }
    fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
    fs::permissions(base, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    std::string skipped;
    const std::string outcome = Observe(dir_.path(), [&] {
        // As setpriv --reuid=65534 --regid=65534 --clear-groups does.
        const auto result = testsupport::InChild(false, [&]() -> std::string {
            if (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
                setresuid(65534, 65534, 65534) != 0) {
                return testsupport::kSkip + Errno("cannot become uid 65534");
            }
            if (access(base.c_str(), R_OK | X_OK) != 0) {
                return testsupport::kSkip + Errno("uid 65534 cannot reach " + base.string());
            }
            return std::to_string(RunSeries(base.string() + "/", 1, 4));
        });
        if (result.skipped) {
            skipped = result.report;
            return -1;
        }
        return std::atoi(result.report.c_str());
    });
    if (!skipped.empty()) {
        GTEST_SKIP() << skipped;
    }
    EXPECT_EQ(outcome, Outcome(4, {}, {}));
}

TEST_F(Faults, SymlinksNamedLikeTheSeriesAreNeitherFollowedNorReplaced) {
    const fs::path& d = dir_.path();
    fs::create_directory(d / "target");
    WriteFile(d / "target" / "inside", "target content");
    fs::create_directory_symlink(d / "target", d / "disc02");
    fs::create_symlink(d / "missing", d / "disc03");
    fs::create_symlink("target/inside", d / "disc04");
    EXPECT_EQ(Observe(d, [&] { return RunSeries(dir_.prefix(), 1, 5); }),
              Outcome(3, {"disc01/", "disc05/"}, {}));
}

// Bases that are no directory to write into, each beside content that must stay as it is.
struct BaseCase {
    const char* what;
    std::function<std::string(const fs::path& dir)> prepare; // returns the base, with "/"
    int boxes;
    Names created;
};

TEST_F(Faults, BasesThatAreNoDirectory) {
    const std::vector<BaseCase> cases = {
        {"a symlink to a directory",
         [](const fs::path& d) {
             fs::create_directory(d / "real");
             fs::create_directory_symlink("real", d / "link");
             return (d / "link").string() + "/";
         },
         0,
         {"real/disc01/", "real/disc02/", "real/disc03/"}},
        {"a dangling symlink",
         [](const fs::path& d) {
             fs::create_symlink(d / "missing", d / "link");
             return (d / "link").string() + "/";
         },
         3,
         {}},
        {"a symlink to itself",
         [](const fs::path& d) {
             fs::create_symlink("loop", d / "loop");
             return (d / "loop").string() + "/";
         },
         3,
         {}},
        {"two symlinks to each other",
         [](const fs::path& d) {
             fs::create_symlink("b", d / "a");
             fs::create_symlink("a", d / "b");
             return (d / "a").string() + "/";
         },
         3,
         {}},
        {"a regular file",
         [](const fs::path& d) {
             WriteFile(d / "file", "file content");
             return (d / "file").string() + "/";
         },
         3,
         {}},
        {"/dev/null", [](const fs::path&) { return std::string("/dev/null/"); }, 3, {}},
        // Would name the test directory itself if it were cut short or resolved in parts.
        {"a path longer than PATH_MAX",
         [](const fs::path& d) {
             std::string base = d.string() + "/";
             while (base.size() <= PATH_MAX) {
                 base += "./";
             }
             return base;
         },
         3,
         {}},
    };
    for (const BaseCase& c : cases) {
        testsupport::TempDir dir;
        Fill(dir.path());
        const std::string base = c.prepare(dir.path());
        struct stat devNull = {};
        ASSERT_EQ(stat("/dev/null", &devNull), 0);
        EXPECT_EQ(Observe(dir.path(), [&] { return RunSeries(base, 1, 3); }),
                  Outcome(c.boxes, c.created, {}))
            << c.what;
        struct stat devNullAfter = {};
        ASSERT_EQ(stat("/dev/null", &devNullAfter), 0);
        EXPECT_TRUE(S_ISCHR(devNullAfter.st_mode) && devNullAfter.st_rdev == devNull.st_rdev &&
                    devNullAfter.st_mode == devNull.st_mode)
            << c.what;
    }
}

// The base is changed under the program while the box for disc02 is up: every later number
// is created where its full path then names, never in the directory the base was before.
struct MovedBaseCase {
    const char* what;
    std::string name;                                    // the series' base name
    std::function<void(const fs::path& d)> whileBoxIsUp; // runs at the first box only
    int boxes;
    Names tree; // of the test directory, after
};

TEST_F(Faults, ABaseChangedWhileABoxIsUpIsFollowedByItsPath) {
    const std::vector<MovedBaseCase> cases = {
        {"renamed",
         "disc",
         [](const fs::path& d) { fs::rename(d / "B", d / "B.old"); },
         3,
         {"B.old/", "B.old/disc01/", "B.old/disc02/", "B.old/keep", "B.old/sub/",
          "B.old/sub/inner"}},
        // The same path spelt with one separator more.
        {"renamed, with a name starting with the separator",
         "/disc",
         [](const fs::path& d) { fs::rename(d / "B", d / "B.old"); },
         3,
         {"B.old/", "B.old/disc01/", "B.old/disc02/", "B.old/keep", "B.old/sub/",
          "B.old/sub/inner"}},
        {"replaced by a symlink",
         "disc",
         [](const fs::path& d) {
             fs::rename(d / "B", d / "B.old");
             fs::create_directory(d / "other");
             fs::create_directory_symlink("other", d / "B");
         },
         1,
         {"B", "B.old/", "B.old/disc01/", "B.old/disc02/", "B.old/keep", "B.old/sub/",
          "B.old/sub/inner", "other/", "other/disc03/", "other/disc04/"}},
        {"removed and made again",
         "disc",
         [](const fs::path& d) {
             fs::remove_all(d / "B");
             fs::create_directory(d / "B");
         },
         1,
         {"B/", "B/disc03/", "B/disc04/"}},
        // B/../up03 names the test directory's up03, wherever B went.
        {"moved elsewhere, with a name that climbs out of it",
         "../up",
         [](const fs::path& d) {
             fs::create_directory(d / "away");
             fs::rename(d / "B", d / "away" / "B");
         },
         3,
         {"away/", "away/B/", "away/B/disc02/", "away/B/keep", "away/B/sub/", "away/B/sub/inner",
          "up01/"}},
    };
    for (const MovedBaseCase& c : cases) {
        testsupport::TempDir dir;
        const fs::path& d = dir.path();
        fs::create_directory(d / "B");
        Fill(d / "B");
        fs::create_directory(d / "up02"); // the box for the climbing name
        bool changed = false;
        const int boxes = RunSeries((d / "B").string() + "/", 1, 4,
                                    [&] {
                                        if (!changed) {
                                            changed = true;
                                            c.whileBoxIsUp(d);
                                        }
                                    },
                                    c.name);
        Names tree = testsupport::Tree(d);
        std::erase(tree, "up02/"); // there before, in every case
        EXPECT_EQ(boxes, c.boxes) << c.what;
        EXPECT_EQ(Join(tree), Join(c.tree)) << c.what;
    }
}

// A base just short of PATH_MAX can be opened, but no name fits after it: each number gets
// its box and nothing is created.
TEST_F(Faults, ABaseThatLeavesNoRoomForANameGivesABoxPerNumber) {
    for (std::size_t length = PATH_MAX - 4; length < PATH_MAX; ++length) {
        testsupport::TempDir dir;
        std::string base = dir.prefix();
        while (base.size() < length) {
            const std::size_t room = length - base.size(); // never left at 1
            base += std::string(room > 202 ? 200 : room - 1, 'p') + "/";
        }
        ASSERT_EQ(base.size(), length);
        fs::create_directories(base);
        EXPECT_EQ(RunSeries(base, 1, 3), 3) << length << " bytes";
        EXPECT_TRUE(fs::is_empty(base)) << length << " bytes";
    }
}

} // namespace
