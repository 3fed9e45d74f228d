// The program start.

#include "app/MainIcon.h"
#include "app/Settings.h"
#include "app/main.h"
#include "platform/core/CommandLine.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Form.h"

#include <QApplication>
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <string>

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
    if (previousHandler != nullptr)
        previousHandler(type, context, message);
}
#endif

} // namespace

int main(int argc, char** argv) {
    // Before QApplication takes its own options out of argv.
    platform::SetArguments(platform::ArgumentList(argc, argv));

#ifndef _WIN32
    if (NeedsDisplayServer(qgetenv("QT_QPA_PLATFORM")) && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        ReportNoDisplay("and none is set (DISPLAY is empty)");
        return 1;
    }
    previousHandler = qInstallMessageHandler(StartupMessages);
#endif

    // The layout is in pixels and stays so whatever the screen's resolution.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");

    QApplication application(argc, argv);
#ifndef _WIN32
    qInstallMessageHandler(previousHandler);
#endif
    QApplication::setWindowIcon(app::MainIcon());
    // Only Terminate ends the loop, not the last window going away.
    QApplication::setQuitOnLastWindowClosed(false);

    platform::SetApplicationTitle(app::ApplicationTitleText);
    platform::CreateForm(Form1);
    platform::Run();

    delete Form1;
    Form1 = nullptr;
    return 0;
}
