// The program start. What differs by platform is in app/Start.h's units.

#include "app/MainIcon.h"
#include "app/Settings.h"
#include "app/Start.h"
#include "app/StartMode.h"
#include "app/main.h"
#include "platform/core/CommandLine.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Form.h"
#include "platform/widgets/Workarounds.h"

#include <QApplication>
#include <QString>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // Before any thread starts (platform/widgets/Workarounds.h).
    platform::OneMallocArena();

    // They name the base directory; the toolkit never sees them (app/Start.h).
    const std::vector<std::string> args = platform::ArgumentList(argc, argv);
    platform::SetArguments(args);

    // A text for the terminal, no window and no display needed.
    if (const app::StartMode mode = app::StartModeFromArgs(args); mode != app::StartMode::Window) {
        const std::string text =
            mode == app::StartMode::Help ? app::HelpText() : app::VersionText();
        std::fputs(text.c_str(), stdout);
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
            std::fprintf(stderr, "tallyfold: cannot write to standard output\n");
            return 1;
        }
        return 0;
    }

    if (const std::optional<int> code = app::start::Refusal())
        return *code;

    // A bus that takes the connection and never answers would hold the start for ever: it
    // is asked beside the toolkit's start, and the toolkit goes without it if it is silent.
    app::start::AskBuses();

    // The layout's pixels are logical ones: the toolkit scales them with the desktop's
    // setting, fonts included. A fractional factor (125 %, 150 %) is taken as it is, so
    // the window has the size the user asked for.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    // Only Terminate ends the loop, not the last window going away.
    QApplication::setQuitOnLastWindowClosed(false);
    platform::SetApplicationTitle(app::ApplicationTitleText);

    // Start-up work (platform/widgets/Workarounds.h, each with its measured gain): the fonts'
    // configuration is read on a thread while Qt connects to the display; the group-box
    // frame is read without the image plugins; while the form applies its layout, the
    // application's font is the form's.
    platform::FontWarmup fonts;

    // The desktop entry the window belongs to: its app id on Wayland.
    QGuiApplication::setDesktopFileName(QStringLiteral(TALLYFOLD_APP_ID));

    // Qt keeps the count and the array for the application's life.
    std::vector<std::string> toolkitArgs = app::start::ToolkitOptions();
    std::vector<char*> toolkitArgv{argv[0]};
    for (std::string& option : toolkitArgs)
        toolkitArgv.push_back(option.data());
    int toolkitArgc = static_cast<int>(toolkitArgv.size());
    toolkitArgv.push_back(nullptr);
    QApplication application(toolkitArgc, toolkitArgv.data());
    app::start::ToolkitStarted();
    fonts.ToolkitStarted();
    QApplication::setWindowIcon(app::MainIcon());
    platform::PreloadGroupBoxFrame();
    {
        const platform::FormFontLending lending;
        platform::CreateForm(app::Form1);
    }
    app::start::FormMade();
    platform::Run();

    delete app::Form1;
    app::Form1 = nullptr;
    // Qt's Wayland client may hang as it goes (platform/widgets/Workarounds.h).
    platform::EndBeforeWaylandTeardown();
    return 0;
}
