#include "platform/widgets/BusProbe.h"

#include <QAccessible>
#include <QByteArray>
#include <QCoreApplication>
#include <QtGlobal>

#include <cstdio>
#include <optional>

#ifndef _WIN32
#include "platform/core/Buses.h"
#endif

namespace platform {

#ifndef _WIN32

namespace {

std::optional<std::string> Environment(const char* name) {
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    return qgetenv(name).toStdString();
}

} // namespace

SilentBusGuard::SilentBusGuard(std::chrono::milliseconds timeout) {
    BusEnvironment environment;
    environment.session = Environment("DBUS_SESSION_BUS_ADDRESS");
    environment.runtimeDir = Environment("XDG_RUNTIME_DIR");
    environment.accessibility = Environment("AT_SPI_BUS_ADDRESS");
    const BusCut cut = CutFor(ProbeBuses(environment, timeout));
    if (!cut.session && !cut.accessibility)
        return;

    std::fprintf(stderr, "%s\n", cut.line.c_str());
    engaged_ = true;
    hadSession_ = environment.session.has_value();
    session_ = environment.session.value_or(std::string());
    hadAccessibility_ = environment.accessibility.has_value();
    accessibility_ = environment.accessibility.value_or(std::string());
    noBridge_ = Environment("NO_AT_BRIDGE");
    // An address no bus library connects to, so they give up at once. The bridge takes
    // AT_SPI_BUS_ADDRESS before it asks the session bus.
    if (cut.session)
        qputenv("DBUS_SESSION_BUS_ADDRESS", DisabledBusAddress);
    if (cut.accessibility) {
        qputenv("AT_SPI_BUS_ADDRESS", DisabledBusAddress);
        // GTK's bridge (under the gtk3 theme) would say on stderr that it cannot connect.
        qputenv("NO_AT_BRIDGE", "1");
    }
}

void SilentBusGuard::Release() {
    if (!engaged_)
        return;
    // The bridge reads the addresses once, when it is made: made now, it stays without them.
    if (QCoreApplication::instance() != nullptr)
        static_cast<void>(QAccessible::isActive());
    engaged_ = false;
    if (hadSession_)
        qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray::fromStdString(session_));
    else
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    if (hadAccessibility_)
        qputenv("AT_SPI_BUS_ADDRESS", QByteArray::fromStdString(accessibility_));
    else
        qunsetenv("AT_SPI_BUS_ADDRESS");
    if (noBridge_)
        qputenv("NO_AT_BRIDGE", QByteArray::fromStdString(*noBridge_));
    else
        qunsetenv("NO_AT_BRIDGE");
}

#else

SilentBusGuard::SilentBusGuard(std::chrono::milliseconds) {}

void SilentBusGuard::Release() {}

#endif

SilentBusGuard::~SilentBusGuard() {
    Release();
}

} // namespace platform
