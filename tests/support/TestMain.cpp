// gtest main for the tests that need widgets: one QApplication for the whole run, on the
// offscreen platform unless told otherwise. On Windows it is the windows platform: offscreen
// has no window activation there. On Linux the run has a home, XDG directories, locale and
// desktop of its own, so that nothing of the user's or the machine's settings reaches the
// toolkit (its configuration, fonts, icon themes, session bus).
#include "platform/widgets/Application.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <utility>

namespace {

#ifndef _WIN32
// What picks the desktop's platform theme. A run under one (TALLYFOLD_THEME names it) has
// these set by its test; every other has none of them.
constexpr const char* kDesktop[] = {
    "QT_QPA_PLATFORMTHEME",     "XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP",
    "DESKTOP_SESSION",          "KDE_FULL_SESSION",    "KDE_SESSION_VERSION",
    "GNOME_DESKTOP_SESSION_ID", "GTK_THEME",           "QT_STYLE_OVERRIDE",
};
// What a user's session may set that changes sizes, keys or the accessibility bridge.
constexpr const char* kSession[] = {
    "QT_SCALE_FACTOR",    "QT_SCREEN_SCALE_FACTORS", "QT_ENABLE_HIGHDPI_SCALING",
    "QT_FONT_DPI",        "QT_USE_PHYSICAL_DPI",     "QT_SCALE_FACTOR_ROUNDING_POLICY",
    "QT_IM_MODULE",       "QT_ACCESSIBILITY",        "QT_LINUX_ACCESSIBILITY_ALWAYS_ON",
    "AT_SPI_BUS_ADDRESS",
};

bool OwnEnvironment(const QString& root) {
    const QString home = root + QStringLiteral("/home");
    const std::pair<const char*, QString> directories[] = {
        {"HOME", home},
        {"XDG_CONFIG_HOME", home + QStringLiteral("/.config")},
        {"XDG_DATA_HOME", home + QStringLiteral("/.local/share")},
        {"XDG_CACHE_HOME", home + QStringLiteral("/.cache")},
        {"XDG_STATE_HOME", home + QStringLiteral("/.local/state")},
        {"XDG_CONFIG_DIRS", root + QStringLiteral("/etc/xdg")},
        {"XDG_DATA_DIRS", root + QStringLiteral("/usr/share")},
    };
    for (const auto& [name, path] : directories) {
        if (!QDir().mkpath(path))
            return false;
        qputenv(name, QFile::encodeName(path));
    }
    // Without one, Qt makes TMPDIR/runtime-USER and leaves it there.
    const QString runtime = root + QStringLiteral("/runtime");
    if (!QDir().mkpath(runtime) ||
        !QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return false;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    qputenv("LC_ALL", "C.UTF-8");
    qunsetenv("LANGUAGE");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    for (const char* name : kSession)
        qunsetenv(name);
    if (qEnvironmentVariableIsEmpty("TALLYFOLD_THEME"))
        for (const char* name : kDesktop)
            qunsetenv(name);
    return true;
}
#endif

} // namespace

int main(int argc, char** argv) {
#ifndef _WIN32
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QTemporaryDir own(QDir::tempPath() + QStringLiteral("/tallyfold-env-XXXXXX"));
    if (!own.isValid() || !OwnEnvironment(own.path())) {
        std::fprintf(stderr, "cannot make the test's own home in %s\n",
                     qPrintable(QDir::tempPath()));
        return 1;
    }
#endif
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests (as test discovery does at build time) needs no display.
    std::unique_ptr<QApplication> app;
    if (!GTEST_FLAG_GET(list_tests))
        app = std::make_unique<QApplication>(argc, argv);
    platform::SetApplicationTitle("Tallyfold v.1.0");
    return RUN_ALL_TESTS();
}
