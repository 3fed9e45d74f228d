// The guard cuts only the bus that does not answer, for the toolkit's reads alone: the
// environment stays as it was.
#include "platform/widgets/BusGuard.h"

#include "tests/support/FakeBus.h"
#include "tests/support/TempDir.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <dbus/dbus.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using testsupport::AccessibilityService;
using testsupport::DaemonBus;
using testsupport::FakeBus;
using testsupport::Misbehaviour;
using namespace std::chrono_literals;

// As the toolkit reads it: Qt through qgetenv, the bus libraries through getenv.
std::optional<std::string> Read(const char* name) {
    const char* value = std::getenv(name);
    EXPECT_EQ(qgetenv(name), QByteArray(value));
    if (value == nullptr)
        return std::nullopt;
    return std::string(value);
}

// As a program started later gets it.
std::optional<std::string> Environment(const char* name) {
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains(QString::fromLatin1(name)))
        return std::nullopt;
    return environment.value(QString::fromLatin1(name)).toStdString();
}

void Set(const char* name, const std::optional<std::string>& value) {
    if (value)
        qputenv(name, QByteArray::fromStdString(*value));
    else
        qunsetenv(name);
}

TEST(BusGuard, CutsTheSilentBusAloneForTheToolkitAlone) {
    testsupport::TempDir dir;
    DaemonBus session(dir.path(), "session-bus");
    DaemonBus accessibility(dir.path(), "accessibility-bus");
    if (!session.started() || !accessibility.started())
        GTEST_SKIP() << "dbus-daemon is missing (install dbus-daemon)";
    const FakeBus silent(Misbehaviour::Silent, (dir.path() / "silent").string());
    const AccessibilityService launcher(session.address(), silent.address());
    const std::string runtime = (dir.path() / "runtime").string();
    std::filesystem::create_directory(runtime);
    const std::optional<std::string> disabled("disabled:");
    const struct {
        const char* what;
        std::optional<std::string> session, accessibility; // as the desktop sets them
        std::optional<std::string> sessionRead, accessibilityRead;
    } rows[] = {
        {"a silent session bus", silent.address(), accessibility.address(), disabled,
         accessibility.address()},
        {"a silent accessibility bus", session.address(), silent.address(), session.address(),
         disabled},
        {"one found through the session bus", session.address(), std::nullopt, session.address(),
         disabled},
        {"both working", session.address(), accessibility.address(), session.address(),
         accessibility.address()},
        // No autolaunch: the toolkit finds no bus, as where one is named and absent.
        {"no session bus named, none in the runtime directory", std::nullopt, std::nullopt,
         disabled, std::nullopt},
        {"an empty address, as none", "", accessibility.address(), disabled,
         accessibility.address()},
    };
    Set("XDG_RUNTIME_DIR", runtime);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Set("DBUS_SESSION_BUS_ADDRESS", row.session);
        Set("AT_SPI_BUS_ADDRESS", row.accessibility);
        qunsetenv("NO_AT_BRIDGE");
        {
            platform::BusGuard guard(2s);
            EXPECT_EQ(Read("DBUS_SESSION_BUS_ADDRESS"), row.sessionRead);
            EXPECT_EQ(guard.WithoutSessionBus(), row.sessionRead == disabled);
            EXPECT_EQ(Read("AT_SPI_BUS_ADDRESS"), row.accessibilityRead);
            // GTK's bridge kept from trying the cut bus too.
            EXPECT_EQ(Read("NO_AT_BRIDGE"), row.accessibilityRead == disabled
                                                ? std::optional<std::string>("1")
                                                : std::nullopt);
            // Programs started now get the environment as it is.
            EXPECT_EQ(Environment("DBUS_SESSION_BUS_ADDRESS"), row.session);
            EXPECT_EQ(Environment("AT_SPI_BUS_ADDRESS"), row.accessibility);
            EXPECT_EQ(Environment("NO_AT_BRIDGE"), std::nullopt);
            // A change made meanwhile is read as it stands.
            qputenv("TALLYFOLD_GUARD_TEST", "set");
            EXPECT_EQ(Read("TALLYFOLD_GUARD_TEST"), "set");
            qunsetenv("TALLYFOLD_GUARD_TEST");
            EXPECT_EQ(Read("TALLYFOLD_GUARD_TEST"), std::nullopt);
        }
        EXPECT_EQ(Read("NO_AT_BRIDGE"), std::nullopt);
        EXPECT_EQ(Read("DBUS_SESSION_BUS_ADDRESS"), row.session);
        EXPECT_EQ(Read("AT_SPI_BUS_ADDRESS"), row.accessibility);
    }
}

TEST(BusGuard, TheToolkitWaitsOnlyForTheAnswerItReads) {
    // The session bus answers at once; the accessibility bus stays silent for all its time,
    // which the session bus's reader does not wait for.
    testsupport::TempDir dir;
    DaemonBus session(dir.path(), "session-bus");
    if (!session.started())
        GTEST_SKIP() << "dbus-daemon is missing (install dbus-daemon)";
    const FakeBus silent(Misbehaviour::Silent, (dir.path() / "silent").string());
    Set("DBUS_SESSION_BUS_ADDRESS", session.address());
    Set("AT_SPI_BUS_ADDRESS", silent.address());
    const auto time = 60s;
    const auto start = std::chrono::steady_clock::now();
    const platform::BusGuard guard(time);
    EXPECT_EQ(Read("DBUS_SESSION_BUS_ADDRESS"), session.address());
    EXPECT_LT(std::chrono::steady_clock::now() - start, time);
}

// The names on the bus, asked over CONNECTION: the unique ones, one for each connection.
std::vector<std::string> UniqueNames(DBusConnection* connection) {
    DBusMessage* ask = dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS,
                                                    DBUS_INTERFACE_DBUS, "ListNames");
    DBusError error;
    dbus_error_init(&error);
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(connection, ask, 10000, &error);
    dbus_message_unref(ask);
    std::vector<std::string> names;
    char** listed = nullptr;
    int count = 0;
    if (reply != nullptr && dbus_message_get_args(reply, &error, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING,
                                                  &listed, &count, DBUS_TYPE_INVALID)) {
        for (int i = 0; i < count; ++i)
            if (listed[i][0] == ':')
                names.emplace_back(listed[i]);
        dbus_free_string_array(listed);
    }
    if (dbus_error_is_set(&error))
        ADD_FAILURE() << error.message;
    dbus_error_free(&error);
    if (reply != nullptr)
        dbus_message_unref(reply);
    std::sort(names.begin(), names.end());
    return names;
}

TEST(BusGuard, TheToolkitTakesTheProbesSessionConnection) {
    // Where the probe's connection is handed over, the bus sees no second one from us, and a
    // slow bus is waited for once. It is handed on once the probe has also asked it for the
    // accessibility bus.
    testsupport::TempDir dir;
    DaemonBus session(dir.path(), "session-bus");
    DaemonBus accessibility(dir.path(), "accessibility-bus");
    if (!session.started() || !accessibility.started())
        GTEST_SKIP() << "dbus-daemon is missing (install dbus-daemon)";
    const AccessibilityService launcher(session.address(), accessibility.address());
    Set("DBUS_SESSION_BUS_ADDRESS", session.address());
    qunsetenv("AT_SPI_BUS_ADDRESS");
    const platform::BusGuard guard(60s);
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* toolkit = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
    ASSERT_NE(toolkit, nullptr) << error.message;
    ASSERT_TRUE(dbus_connection_get_is_connected(toolkit));
    const char* name = dbus_bus_get_unique_name(toolkit);
    ASSERT_NE(name, nullptr);
    // The launcher's connection and the toolkit's: the probe's is the toolkit's.
    const std::vector<std::string> names = UniqueNames(toolkit);
    EXPECT_EQ(names.size(), 2u);
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end());
    // Taken once: the next one is the library's own, made from the environment.
    EXPECT_EQ(platform::BusGuard::TakeSessionConnection(), nullptr);
    EXPECT_EQ(Read("AT_SPI_BUS_ADDRESS"), std::nullopt);
    dbus_connection_close(toolkit);
    dbus_connection_unref(toolkit);
}

} // namespace
