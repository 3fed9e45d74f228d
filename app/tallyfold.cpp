// The program start.

#include "app/MainIcon.h"
#include "app/Settings.h"
#include "app/StartMode.h"
#include "app/main.h"
#include "platform/core/CommandLine.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/BusProbe.h"
#include "platform/widgets/Form.h"
#include "platform/widgets/Workarounds.h"

#include <QApplication>
#include <QByteArray>
#include <QFont>
#include <QScopeGuard>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace {

#ifndef _WIN32
// The plugins that need a display server; any other (offscreen, vnc, ...) brings its own.
bool NeedsDisplayServer(const QByteArray& platforms) {
    if (platforms.isEmpty())
        return true;
    for (const QByteArray& name : platforms.split(';'))
        if (!name.startsWith("xcb") && !name.startsWith("wayland"))
            return false;
    return true;
}

void ReportNoDisplay(const char* why) {
    std::fprintf(stderr,
                 "Tallyfold needs a graphical display %s; run it on a desktop or under "
                 "a virtual display such as xvfb-run.\n",
                 why);
}

// While the platform plugin starts: a display that cannot be reached ends the program
// with one line instead of Qt's abort and core dump.
QtMessageHandler previousHandler = nullptr;
bool displayUnreachable = false;
bool busesCut = false;

void StartupMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(QLatin1String("could not connect to display"))) {
        displayUnreachable = true;
        return;
    }
    if (type == QtFatalMsg) {
        if (displayUnreachable) {
            const std::string display = qEnvironmentVariable("DISPLAY").toStdString();
            ReportNoDisplay(("and cannot connect to \"" + display + "\"").c_str());
        } else {
            std::fprintf(stderr, "Tallyfold cannot start: %s\n",
                         message.section(QLatin1Char('\n'), 0, 0).toLocal8Bit().constData());
        }
        std::_Exit(1);
    }
    if (displayUnreachable && message.contains(QLatin1String("platform plugin")))
        return; // part of the same failure, reported once
    if (busesCut && qstrcmp(context.category, "qt.qpa.theme.dbus") == 0)
        return; // the theme missing the buses that were cut, reported once
    if (previousHandler != nullptr)
        previousHandler(type, context, message);
}
#endif

} // namespace

int main(int argc, char** argv) {
    // They name the base directory; the toolkit never sees them (see below).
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

#ifndef _WIN32
    if (NeedsDisplayServer(qgetenv("QT_QPA_PLATFORM")) && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        ReportNoDisplay("and none is set (DISPLAY is empty)");
        return 1;
    }
    previousHandler = qInstallMessageHandler(StartupMessages);
#endif

    // A bus that takes the connection and never answers would hold the start for ever;
    // each bus has a second of its own, and the toolkit starts without one that stays silent.
    platform::SilentBusGuard buses(std::chrono::seconds(1));
#ifndef _WIN32
    busesCut = buses.Engaged();
#endif

    // The layout's pixels are logical ones: the toolkit scales them with the desktop's
    // setting, fonts included. A fractional factor (125 %, 150 %) is taken as it is, so
    // the window has the size the user asked for.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    // Only Terminate ends the loop, not the last window going away.
    QApplication::setQuitOnLastWindowClosed(false);
    platform::SetApplicationTitle(app::ApplicationTitleText);

    // Start-up work (platform/widgets/Workarounds.h, each with its measured gain): the fonts
    // are read and listed on a thread while Qt connects to the display and the icon and
    // the group-box frame are made ready, none of which needs a font; while the
    // form applies its layout, the application's font is the form's.
    platform::FontWarmup fonts;

    // The desktop entry the window belongs to: its app id on Wayland.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.Tallyfold"));

    // The toolkit gets none of the arguments (-reverse, -style, -platform, ... would act);
    // its environment variables still configure it. On X11 the instance part of the
    // window's WM_CLASS names the desktop entry too.
#ifdef _WIN32
    char* toolkitArgv[] = {argv[0], nullptr};
#else
    char nameOption[] = "-name";
    char desktopEntry[] = "org.example.Tallyfold";
    char* toolkitArgv[] = {argv[0], nameOption, desktopEntry, nullptr};
#endif
    int toolkitArgc = static_cast<int>(std::size(toolkitArgv)) - 1;
    QApplication application(toolkitArgc, toolkitArgv);
    const auto fontsListed = qScopeGuard([&fonts] { fonts.Finish(); });
#ifndef _WIN32
    qInstallMessageHandler(previousHandler);
#else
    // MS Sans Serif is a bitmap face, which Qt does not draw; Windows names this one as
    // its substitute.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"),
                              QStringLiteral("Microsoft Sans Serif"));
#endif
    fonts.ToolkitStarted();
    QApplication::setWindowIcon(app::MainIcon());
    platform::PreloadGroupBoxFrame();
    {
        const platform::FormFontLending lending;
        platform::CreateForm(app::Form1);
    }
    buses.Release();
    platform::Run();

    delete app::Form1;
    app::Form1 = nullptr;
    // Qt's Wayland client may hang as it goes (platform/widgets/Workarounds.h).
    platform::EndBeforeWaylandTeardown();
    return 0;
}
