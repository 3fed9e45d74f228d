// The buses asked at start: each misbehaviour found silent within its time, as the bus
// library itself would meet it, and a working bus never dropped for another's time.
#include "platform/core/Buses.h"

#include "tests/support/FakeBus.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <dbus/dbus.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using platform::BusAnswer;
using platform::BusEnvironment;
using platform::CutFor;
using platform::ProbeBus;
using platform::ProbeBuses;
using testsupport::AccessibilityService;
using testsupport::DaemonBus;
using testsupport::FakeBus;
using testsupport::Misbehaviour;
using testsupport::Script;
using testsupport::ScriptedBus;
using namespace std::chrono_literals;

// For a bus that must be found silent, and one that must answer or fail by itself: the
// second is a liveness bound only.
constexpr auto SilentTime = 300ms;
constexpr auto AnswerTime = 30s;

class BusProbe : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return (dir_.path() / name).string(); }

    // A working bus, or the test is skipped.
    std::unique_ptr<DaemonBus> Daemon(const std::string& name) {
        auto daemon = std::make_unique<DaemonBus>(dir_.path(), name);
        return daemon->started() ? std::move(daemon) : nullptr;
    }

    testsupport::TempDir dir_;
};

#define DAEMON_OR_SKIP(var, name)                                                                  \
    const auto var = Daemon(name);                                                                 \
    if (!var)                                                                                      \
    GTEST_SKIP() << "dbus-daemon is missing (install dbus-daemon)"

TEST_F(BusProbe, EachMisbehaviourIsSilentAsTheBusLibraryMeetsIt) {
    const FakeBus silent(Misbehaviour::Silent, Path("a b"));
    const FakeBus queueFull(Misbehaviour::QueueFull, Path("queue"));
    const FakeBus bytes(Misbehaviour::Bytes, Path("bytes"));
    const FakeBus okGuid(Misbehaviour::OkGuid, Path("ok"));
    const FakeBus tcpSilent(Misbehaviour::Silent, "");
    const FakeBus tcpClosed(Misbehaviour::Closed, "");
    const std::string abstractName = "tallyfold-probe-" + std::to_string(::getpid());
    const int abstract = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    abstractName.copy(a.sun_path + 1, sizeof a.sun_path - 2);
    ASSERT_EQ(
        ::bind(abstract, reinterpret_cast<sockaddr*>(&a),
               static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + abstractName.size())),
        0);
    ASSERT_EQ(::listen(abstract, 8), 0); // the kernel takes connections, nobody answers

    const std::string nothing = "unix:path=" + Path("nothing-here");
    const std::string rows[] = {
        silent.address(), // an escaped path ("a%20b")
        queueFull.address(),
        bytes.address(),
        okGuid.address(),
        "unix:abstract=" + abstractName + ",guid=0123",
        // Each address in order, as the library goes on from one that takes nothing.
        tcpClosed.address() + ";" + silent.address(),
        nothing + ";" + okGuid.address(),
        tcpSilent.address(),
    };
    for (const std::string& addresses : rows) {
        SCOPED_TRACE(addresses);
        EXPECT_EQ(ProbeBus(addresses, SilentTime), BusAnswer::Silent);
    }
    ::close(abstract);
}

TEST_F(BusProbe, AbsentWhereTheLibraryGivesUpAtOnceAndAnswersWhereItWorks) {
    const FakeBus hangsUp(Misbehaviour::HangsUp, Path("hangs-up"));
    const FakeBus tcpClosed(Misbehaviour::Closed, "");
    DAEMON_OR_SKIP(daemon, "bus");
    const std::string nothing = "unix:path=" + Path("nothing-here");
    const struct {
        std::string addresses;
        BusAnswer answer;
    } rows[] = {
        {nothing, BusAnswer::Absent},
        {"", BusAnswer::Absent},
        {platform::DisabledBusAddress, BusAnswer::Absent},
        {hangsUp.address(), BusAnswer::Absent},
        {tcpClosed.address(), BusAnswer::Absent},
        {daemon->address(), BusAnswer::Answers},
        {nothing + ";" + tcpClosed.address() + ";" + daemon->address(), BusAnswer::Answers},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.addresses);
        EXPECT_EQ(ProbeBus(row.addresses, AnswerTime), row.answer);
    }
}

TEST_F(BusProbe, WhatTheLibraryRefusesOrABusGetsWrongIsAbsentNotSilent) {
    const std::string file = Path("file"), directory = Path("directory");
    testsupport::WriteFile(file, "");
    std::filesystem::create_directory(directory);
    const ScriptedBus rejects(Script::RejectsAuth, Path("rejects"));
    const ScriptedBus closesOnAuth(Script::ClosesOnAuth, Path("closes-on-auth"));
    const ScriptedBus helloError(Script::HelloError, Path("hello-error"));
    const ScriptedBus helloGarbage(Script::HelloGarbage, Path("hello-garbage"));
    const ScriptedBus helloCloses(Script::HelloCloses, Path("hello-closes"));
    for (const std::string& addresses :
         {std::string("unix:"), std::string("nonsense:"), std::string("unix:path="),
          std::string("tcp:host=127.0.0.1,port=none"), "unix:path=" + file,
          "unix:path=" + directory, rejects.address(), closesOnAuth.address(), helloError.address(),
          helloGarbage.address(), helloCloses.address()}) {
        SCOPED_TRACE(addresses);
        EXPECT_EQ(ProbeBus(addresses, AnswerTime), BusAnswer::Absent);
    }

    // A session bus that registers us but names no usable accessibility bus, and an
    // AT_SPI_BUS_ADDRESS that is none: no line, nothing cut.
    const std::string big(8 << 20, 'x');
    for (const std::string& named : {std::string(), std::string("no address"), big}) {
        SCOPED_TRACE(named.size());
        const ScriptedBus session(Script::AnswersGetAddress, Path("session"), named);
        const auto report = ProbeBuses({session.address(), std::nullopt, std::nullopt}, AnswerTime);
        EXPECT_EQ(report.session, BusAnswer::Answers);
        EXPECT_EQ(report.accessibility, BusAnswer::Absent);
        EXPECT_EQ(CutFor(report).line, "");
        std::filesystem::remove(Path("session"));
    }
    const auto report = ProbeBuses({std::nullopt, std::nullopt, "no address"}, AnswerTime);
    EXPECT_EQ(report.accessibility, BusAnswer::Absent);
    EXPECT_EQ(CutFor(report).line, "");
}

TEST_F(BusProbe, EachBusHasATimeOfItsOwn) {
    // The session bus silent and AT_SPI_BUS_ADDRESS naming a working bus, or a silent one.
    const FakeBus silentSession(Misbehaviour::OkGuid, Path("session"));
    const FakeBus silentAccessibility(Misbehaviour::Silent, Path("accessibility"));
    DAEMON_OR_SKIP(accessibility, "accessibility-bus");
    const auto time = 3s; // both at once: the working one needs only its own share of it

    BusEnvironment environment{silentSession.address(), std::nullopt, accessibility->address()};
    platform::BusReport report = ProbeBuses(environment, time);
    EXPECT_EQ(report.session, BusAnswer::Silent);
    EXPECT_EQ(report.accessibility, BusAnswer::Answers);
    platform::BusCut cut = CutFor(report);
    EXPECT_TRUE(cut.session);
    EXPECT_FALSE(cut.accessibility);
    EXPECT_EQ(cut.line, "tallyfold: the session bus (" + silentSession.address() +
                            ") does not answer; starting without it");

    environment.accessibility = silentAccessibility.address();
    report = ProbeBuses(environment, time);
    cut = CutFor(report);
    EXPECT_TRUE(cut.session && cut.accessibility);
    EXPECT_EQ(cut.line, "tallyfold: the session bus (" + silentSession.address() +
                            ") and the accessibility bus (" + silentAccessibility.address() +
                            ") do not answer; starting without them and without the "
                            "screen-reader bridge");
}

TEST_F(BusProbe, AsksBothBusesAtOnce) {
    // Each bus is reached while the other is still unanswered, well within a budget either
    // would use up alone; asked one after the other, the second would wait for the first's.
    FakeBus session(Misbehaviour::Silent, Path("session"));
    FakeBus accessibility(Misbehaviour::Silent, Path("accessibility"));
    const BusEnvironment environment{session.address(), std::nullopt, accessibility.address()};
    auto probing = std::async(std::launch::async,
                              [&environment] { return ProbeBuses(environment, AnswerTime); });
    bool bothTaken = false;
    for (auto waited = 0ms; waited < AnswerTime && !bothTaken; waited += 10ms) {
        bothTaken = session.Taken() > 0 && accessibility.Taken() > 0;
        if (!bothTaken && probing.wait_for(10ms) == std::future_status::ready)
            break;
    }
    EXPECT_TRUE(bothTaken);
    // Let both go: the probe ends as soon as neither bus holds it.
    session.HangUp();
    accessibility.HangUp();
    ASSERT_EQ(probing.wait_for(AnswerTime), std::future_status::ready);
    probing.get();
}

TEST_F(BusProbe, FindsTheAccessibilityBusThroughTheSessionBusAsTheBridgeDoes) {
    DAEMON_OR_SKIP(session, "session-bus");
    DAEMON_OR_SKIP(accessibility, "accessibility-bus");
    const FakeBus silent(Misbehaviour::Silent, Path("silent"));
    const std::string silentLine = "tallyfold: the accessibility bus (" + silent.address() +
                                   ") does not answer; starting without the screen-reader bridge";
    const struct {
        const char* what;
        bool service;        // org.a11y.Bus runs on the session bus
        std::string address; // what its GetAddress says; empty: it never answers
        BusAnswer answer;
        std::string named; // in the line on stderr; empty: no line
    } rows[] = {
        {"no launcher", false, "", BusAnswer::Absent, ""},
        {"a working bus", true, accessibility->address(), BusAnswer::Answers, ""},
        {"a silent bus", true, silent.address(), BusAnswer::Silent, silentLine},
        {"a launcher that never answers", true, "", BusAnswer::Silent,
         "tallyfold: the accessibility bus (org.a11y.Bus on the session bus) does not answer; "
         "starting without the screen-reader bridge"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        std::unique_ptr<AccessibilityService> service;
        if (row.service)
            service = std::make_unique<AccessibilityService>(session->address(), row.address);
        // With AT_SPI_BUS_ADDRESS set but empty, as unset.
        for (const std::optional<std::string>& given : {std::optional<std::string>(), {""}}) {
            const auto report =
                ProbeBuses({session->address(), std::nullopt, given},
                           row.answer == BusAnswer::Silent ? SilentTime : AnswerTime);
            EXPECT_EQ(report.session, BusAnswer::Answers);
            EXPECT_EQ(report.accessibility, row.answer);
            const platform::BusCut cut = CutFor(report);
            EXPECT_FALSE(cut.session);
            EXPECT_EQ(cut.accessibility, !row.named.empty());
            EXPECT_EQ(cut.line, row.named);
        }
    }
}

TEST_F(BusProbe, AThreadLeftBehindHoldsNothingTheToolkitNeeds) {
    // Left blocked in connect on a full queue, as the library makes it, and asked again.
    const FakeBus queueFull(Misbehaviour::QueueFull, Path("queue"));
    DAEMON_OR_SKIP(daemon, "bus");
    EXPECT_EQ(ProbeBus(queueFull.address(), SilentTime), BusAnswer::Silent);
    EXPECT_EQ(ProbeBus(queueFull.address(), SilentTime), BusAnswer::Silent);
    // The toolkit then connects as it does, through the library's locks.
    ASSERT_EQ(::setenv("DBUS_SESSION_BUS_ADDRESS", daemon->address().c_str(), 1), 0);
    auto toolkit = std::async(std::launch::async, [&] {
        DBusError error;
        dbus_error_init(&error);
        DBusConnection* session = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
        DBusConnection* other = dbus_connection_open_private(daemon->address().c_str(), &error);
        const bool registered = session != nullptr && other != nullptr &&
                                dbus_bus_register(other, &error) &&
                                dbus_bus_get_unique_name(other) != nullptr;
        for (DBusConnection* c : {session, other}) {
            if (c != nullptr) {
                dbus_connection_close(c);
                dbus_connection_unref(c);
            }
        }
        dbus_error_free(&error);
        return registered;
    });
    ASSERT_EQ(toolkit.wait_for(60s), std::future_status::ready) << "the toolkit hangs";
    EXPECT_TRUE(toolkit.get());
}

TEST_F(BusProbe, TheSessionBusAddressAsTheLibraryMakesIt) {
    const std::string runtime = Path("run time");
    std::filesystem::create_directory(runtime);
    BusEnvironment environment{std::nullopt, runtime, std::nullopt};
    // No bus there: none, never autolaunch.
    EXPECT_EQ(platform::SessionBusAddress(environment), "");
    testsupport::WriteFile(runtime + "/bus", "");
    EXPECT_EQ(platform::SessionBusAddress(environment), ""); // not a socket
    std::filesystem::remove(runtime + "/bus");
    const FakeBus user(Misbehaviour::Silent, runtime + "/bus");
    EXPECT_EQ(platform::SessionBusAddress(environment), user.address());
    EXPECT_EQ(user.address(), "unix:path=" + Path("run%20time") + "/bus");
    environment.session = "";
    EXPECT_EQ(platform::SessionBusAddress(environment), user.address()); // empty: unset
    environment.session = "unix:path=/elsewhere";
    EXPECT_EQ(platform::SessionBusAddress(environment), "unix:path=/elsewhere");
    EXPECT_EQ(platform::SessionBusAddress({}), "");
}

} // namespace
