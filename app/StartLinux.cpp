// The start on an X11 or Wayland desktop: a display that cannot be reached ends the program
// with one line instead of Qt's abort and core dump, and a bus that does not answer is left
// out (platform/widgets/BusGuard.h).

#include "app/Start.h"
#include "platform/widgets/BusGuard.h"
#include "platform/widgets/Workarounds.h"
#include "platform/widgets/XkbKeymap.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <QtGlobal>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace app::start {

namespace {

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
                 "a virtual display such as xvfb-run (package xvfb).\n",
                 why);
}

// Installed while the platform plugin starts.
QtMessageHandler previousHandler = nullptr;
bool displayUnreachable = false;
// For the program's life: the toolkit may read a bus's address at any time.
platform::BusGuard* buses = nullptr;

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
    if (buses != nullptr && buses->WithoutSessionBus() &&
        qstrcmp(context.category, "qt.qpa.theme.dbus") == 0)
        return; // the theme finding no session bus, reported once where it was cut
    if (previousHandler != nullptr)
        previousHandler(type, context, message);
}

} // namespace

std::optional<int> Refusal() {
    if (NeedsDisplayServer(qgetenv("QT_QPA_PLATFORM")) && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        ReportNoDisplay("and none is set (DISPLAY is empty)");
        return 1;
    }
    previousHandler = qInstallMessageHandler(StartupMessages);
    return std::nullopt;
}

void AskBuses() {
    // Each bus has a second of its own.
    buses = new platform::BusGuard(std::chrono::seconds(1));
}

std::vector<std::string> ToolkitOptions() {
    // The instance part of the window's X11 WM_CLASS names the desktop entry, as the
    // Wayland app id does.
    return {"-name", TALLYFOLD_APP_ID};
}

void ToolkitStarted() {
    qInstallMessageHandler(previousHandler);
}

void FormMade() {
    buses->Settle();
    if (buses->BridgeGivenItsBus())
        platform::WakeScreenReaderBridge();
    platform::WatchSessionKeymap();
}

} // namespace app::start
