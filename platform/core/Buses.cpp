#include "platform/core/Buses.h"

#include <dbus/dbus.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// The bus library's own time limit for a reply. It does not count while the connection is
// still being made (a blocking connect) or authenticated: there a thread stays blocked past
// it, and is left behind.
int MillisecondsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 1, 1 << 30));
}

struct Error {
    Error() { dbus_error_init(&e); }
    ~Error() { dbus_error_free(&e); }
    Error(const Error&) = delete;
    Error& operator=(const Error&) = delete;
    DBusError e;
};

struct CloseConnection {
    void operator()(DBusConnection* c) const {
        dbus_connection_close(c);
        dbus_connection_unref(c);
    }
};
using Connection = std::unique_ptr<DBusConnection, CloseConnection>;

struct UnrefMessage {
    void operator()(DBusMessage* m) const { dbus_message_unref(m); }
};
using Message = std::unique_ptr<DBusMessage, UnrefMessage>;

// No reply is also what a bus that hung up gives: silent only while it holds the connection.
BusAnswer AnswerOf(DBusConnection* c, const DBusError& error) {
    return (dbus_error_has_name(&error, DBUS_ERROR_NO_REPLY) ||
            dbus_error_has_name(&error, DBUS_ERROR_TIMEOUT)) &&
                   dbus_connection_get_is_connected(c)
               ? BusAnswer::Silent
               : BusAnswer::Absent;
}

// A call and its reply, within the deadline; nullptr with ERROR set otherwise.
Message Call(DBusConnection* c, DBusMessage* call, Clock::time_point deadline, Error& error) {
    if (call == nullptr)
        return nullptr;
    return Message(
        dbus_connection_send_with_reply_and_block(c, call, MillisecondsLeft(deadline), &error.e));
}

// As the toolkit connects to a bus: a private connection to the first address of the list
// that takes it (as dbus_bus_get_private does, without that function's process-wide lock,
// which a thread left behind would keep), then Hello. Not dbus_bus_register, which holds
// another such lock while it waits. The open connection is left in CONNECTION.
BusAnswer OpenAndRegister(const std::string& addresses, Clock::time_point deadline,
                          Connection& connection) {
    Error error;
    connection.reset(dbus_connection_open_private(addresses.c_str(), &error.e));
    if (!connection)
        return BusAnswer::Absent;
    const Message hello(dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS,
                                                     DBUS_INTERFACE_DBUS, "Hello"));
    if (Call(connection.get(), hello.get(), deadline, error))
        return BusAnswer::Answers;
    return AnswerOf(connection.get(), error.e);
}

// The accessibility bus's address, as the bridge asks the session bus for it: only of a
// service that runs already (the bridge asks only once it is registered).
std::pair<BusAnswer, std::string> AskAccessibilityAddress(DBusConnection* session,
                                                          Clock::time_point deadline) {
    const Message ask(dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                                   "GetAddress"));
    if (!ask)
        return {BusAnswer::Absent, {}};
    dbus_message_set_auto_start(ask.get(), FALSE);
    Error error;
    const Message reply = Call(session, ask.get(), deadline, error);
    if (!reply)
        return {AnswerOf(session, error.e), {}};
    const char* address = nullptr;
    if (!dbus_message_get_args(reply.get(), &error.e, DBUS_TYPE_STRING, &address,
                               DBUS_TYPE_INVALID) ||
        address == nullptr || *address == '\0')
        return {BusAnswer::Absent, {}};
    return {BusAnswer::Answers, address};
}

// What the probe threads say, kept alive by each of them: the one that asked may be gone.
struct Findings {
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<BusAnswer> session;
    std::optional<Clock::time_point> accessibilityFrom; // when its own time began
    std::optional<BusAnswer> accessibility;
    std::string accessibilityAddress;
};

void Report(Findings& findings, auto&& record) {
    {
        const std::lock_guard lock(findings.mutex);
        record();
    }
    findings.changed.notify_all();
}

} // namespace

std::string SessionBusAddress(const BusEnvironment& environment) {
    if (environment.session && !environment.session->empty())
        return *environment.session;
    // The user's bus, if it is there and the user's own.
    if (environment.runtimeDir) {
        const std::string path = *environment.runtimeDir + "/bus";
        struct stat status = {};
        if (::lstat(path.c_str(), &status) == 0 && status.st_uid == ::getuid() &&
            S_ISSOCK(status.st_mode)) {
            char* escaped = dbus_address_escape_value(path.c_str());
            if (escaped != nullptr) {
                std::string address = std::string("unix:path=") + escaped;
                dbus_free(escaped);
                return address;
            }
        }
    }
    return "autolaunch:";
}

namespace {

// The session bus at SESSIONADDRESS; the accessibility bus at ACCESSIBILITY where that is
// not empty, else, if ASKFORACCESSIBILITY, the one the session bus names.
BusReport Probe(std::string sessionAddress, const std::string& accessibility,
                bool askForAccessibility, std::chrono::milliseconds timeout) {
    BusReport report;
    report.sessionAddress = std::move(sessionAddress);
    const bool accessibilityGiven = !accessibility.empty();
    const bool accessibilityAsked = !accessibilityGiven && askForAccessibility;
    report.accessibilityFromEnvironment = accessibilityGiven;
    report.accessibilityAddress = accessibility;

    dbus_threads_init_default();
    const auto findings = std::make_shared<Findings>();
    const auto start = Clock::now();
    try {
        std::thread([findings, address = report.sessionAddress, deadline = start + timeout,
                     accessibilityAsked, timeout] {
            Connection session;
            const BusAnswer answer = OpenAndRegister(address, deadline, session);
            const auto askedFrom = Clock::now();
            const bool ask = accessibilityAsked && answer == BusAnswer::Answers;
            Report(*findings, [&] {
                findings->session = answer;
                if (ask)
                    findings->accessibilityFrom = askedFrom;
            });
            if (!ask)
                return;
            const auto accessibilityDeadline = askedFrom + timeout;
            auto asked = AskAccessibilityAddress(session.get(), accessibilityDeadline);
            BusAnswer found = asked.first;
            session.reset();
            if (found == BusAnswer::Answers) {
                Report(*findings, [&] { findings->accessibilityAddress = asked.second; });
                Connection accessibility;
                found = OpenAndRegister(asked.second, accessibilityDeadline, accessibility);
            }
            Report(*findings, [&] { findings->accessibility = found; });
        }).detach();
        if (accessibilityGiven)
            std::thread([findings, address = report.accessibilityAddress,
                         deadline = start + timeout] {
                Connection accessibility;
                const BusAnswer answer = OpenAndRegister(address, deadline, accessibility);
                Report(*findings, [&] { findings->accessibility = answer; });
            }).detach();
    } catch (const std::system_error&) {
        // No thread to ask with: the toolkit is left to the buses as they are.
        return report;
    }

    std::unique_lock lock(findings->mutex);
    findings->changed.wait_until(lock, start + timeout,
                                 [&] { return findings->session.has_value(); });
    report.session = findings->session.value_or(BusAnswer::Silent);
    std::optional<Clock::time_point> accessibilityDeadline;
    if (accessibilityGiven)
        accessibilityDeadline = start + timeout;
    else if (findings->accessibilityFrom)
        accessibilityDeadline = *findings->accessibilityFrom + timeout;
    if (accessibilityDeadline) {
        findings->changed.wait_until(lock, *accessibilityDeadline,
                                     [&] { return findings->accessibility.has_value(); });
        report.accessibility = findings->accessibility.value_or(BusAnswer::Silent);
        if (!accessibilityGiven)
            report.accessibilityAddress = findings->accessibilityAddress;
    }
    return report;
}

} // namespace

BusAnswer ProbeBus(const std::string& addresses, std::chrono::milliseconds timeout) {
    return Probe(addresses, {}, false, timeout).session;
}

BusReport ProbeBuses(const BusEnvironment& environment, std::chrono::milliseconds timeout) {
    // The bridge takes an empty AT_SPI_BUS_ADDRESS for none.
    return Probe(SessionBusAddress(environment), environment.accessibility.value_or(""), true,
                 timeout);
}

BusCut CutFor(const BusReport& report) {
    BusCut cut;
    cut.session = report.session == BusAnswer::Silent;
    cut.accessibility = report.accessibility == BusAnswer::Silent;
    if (!cut.session && !cut.accessibility)
        return cut;
    std::string names;
    if (cut.session)
        names = "the session bus (" + report.sessionAddress + ")";
    if (cut.accessibility)
        names += std::string(cut.session ? " and " : "") + "the accessibility bus (" +
                 (report.accessibilityAddress.empty() ? "org.a11y.Bus on the session bus"
                                                      : report.accessibilityAddress) +
                 ")";
    const bool both = cut.session && cut.accessibility;
    // Without the session bus the bridge finds its bus only in AT_SPI_BUS_ADDRESS.
    const bool bridgeKept = !cut.accessibility && report.accessibilityFromEnvironment &&
                            report.accessibility == BusAnswer::Answers;
    cut.line = "tallyfold: " + names + (both ? " do not answer" : " does not answer") +
               "; starting without ";
    if (!cut.session)
        cut.line += "the screen-reader bridge";
    else
        cut.line += std::string(both ? "them" : "it") +
                    (bridgeKept ? "" : " and without the screen-reader bridge");
    return cut;
}

} // namespace platform
