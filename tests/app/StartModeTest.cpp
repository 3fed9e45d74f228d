// Which start the argument list asks for: the window, or only a text on standard output.

#include "app/StartMode.h"
#include "app/Settings.h"

#include <gtest/gtest.h>

using app::StartMode;
using app::StartModeFromArgs;

TEST(StartMode, OptionsCountOnlyAsTheSoleArgument) {
    const struct {
        std::vector<std::string> args;
        StartMode mode;
    } cases[] = {
        {{"--help"}, StartMode::Help},
        {{"--version"}, StartMode::Version},
        {{}, StartMode::Window},
        {{"/home/me/Music"}, StartMode::Window},
        // A directory of that name, spelt so that it is not the option.
        {{"./--help"}, StartMode::Window},
        {{"--help/"}, StartMode::Window},
        // With another argument the last one is the base directory, whatever it is.
        {{"--help", "--version"}, StartMode::Window},
        {{"/tmp", "--help"}, StartMode::Window},
        {{"--version", "/tmp"}, StartMode::Window},
        // No abbreviations, no short forms, exact case.
        {{"-h"}, StartMode::Window},
        {{"--hel"}, StartMode::Window},
        {{"--HELP"}, StartMode::Window},
        {{"--version=1"}, StartMode::Window},
        {{"-version"}, StartMode::Window},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& a : c.args)
            shown += "[" + a + "]";
        EXPECT_EQ(StartModeFromArgs(c.args), c.mode) << shown;
    }
}

TEST(StartMode, VersionTextAgreesWithTheWindowTitle) {
    const std::string version = app::VersionText();
    EXPECT_EQ(version.rfind("Tallyfold " TALLYFOLD_VERSION "\n", 0), 0u) << version;
    // The title bar shows "Tallyfold v.<version>"; both come from the same release.
    EXPECT_EQ(std::string(app::ApplicationTitleText), "Tallyfold v." TALLYFOLD_VERSION);
    EXPECT_NE(version.find("MIT"), std::string::npos);
}

TEST(StartMode, HelpTextNamesTheUsageAndTheWayAroundTheOptions) {
    const std::string help = app::HelpText();
    EXPECT_EQ(help.rfind("Usage: tallyfold [DIRECTORY...]\n", 0), 0u);
    EXPECT_NE(help.find("./--help"), std::string::npos);
    EXPECT_EQ(help.back(), '\n');
}
