// The guard cuts only the bus that does not answer, and gives the environment back.
#include "platform/widgets/BusProbe.h"

#include "tests/support/FakeBus.h"
#include "tests/support/TempDir.h"

#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

namespace {

using testsupport::AccessibilityService;
using testsupport::DaemonBus;
using testsupport::FakeBus;
using testsupport::Misbehaviour;
using namespace std::chrono_literals;

std::optional<std::string> Variable(const char* name) {
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    return qgetenv(name).toStdString();
}

void Set(const char* name, const std::optional<std::string>& value) {
    if (value)
        qputenv(name, QByteArray::fromStdString(*value));
    else
        qunsetenv(name);
}

TEST(SilentBusGuard, CutsTheSilentBusAloneForAsLongAsItLives) {
    testsupport::TempDir dir;
    DaemonBus session(dir.path(), "session-bus");
    DaemonBus accessibility(dir.path(), "accessibility-bus");
    if (!session.started() || !accessibility.started())
        GTEST_SKIP() << "dbus-daemon is missing (install dbus-daemon)";
    const FakeBus silent(Misbehaviour::Silent, (dir.path() / "silent").string());
    const AccessibilityService launcher(session.address(), silent.address());
    const char* const disabled = "disabled:";
    const struct {
        const char* what;
        std::optional<std::string> session, accessibility; // as the desktop sets them
        std::optional<std::string> sessionCut, accessibilityCut;
    } rows[] = {
        {"a silent session bus", silent.address(), accessibility.address(), disabled,
         accessibility.address()},
        {"a silent accessibility bus", session.address(), silent.address(), session.address(),
         disabled},
        {"one found through the session bus", session.address(), std::nullopt, session.address(),
         disabled},
        {"both working", session.address(), accessibility.address(), session.address(),
         accessibility.address()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Set("DBUS_SESSION_BUS_ADDRESS", row.session);
        Set("AT_SPI_BUS_ADDRESS", row.accessibility);
        qunsetenv("NO_AT_BRIDGE");
        {
            platform::SilentBusGuard guard(2s);
            EXPECT_EQ(guard.Engaged(),
                      row.sessionCut != row.session || row.accessibilityCut != row.accessibility);
            EXPECT_EQ(Variable("DBUS_SESSION_BUS_ADDRESS"), row.sessionCut);
            EXPECT_EQ(Variable("AT_SPI_BUS_ADDRESS"), row.accessibilityCut);
            // GTK's bridge kept from trying the cut bus too.
            EXPECT_EQ(Variable("NO_AT_BRIDGE"), row.accessibilityCut != row.accessibility
                                                    ? std::optional<std::string>("1")
                                                    : std::nullopt);
        }
        EXPECT_EQ(Variable("NO_AT_BRIDGE"), std::nullopt);
        EXPECT_EQ(Variable("DBUS_SESSION_BUS_ADDRESS"), row.session);
        EXPECT_EQ(Variable("AT_SPI_BUS_ADDRESS"), row.accessibility);
    }
}

} // namespace
