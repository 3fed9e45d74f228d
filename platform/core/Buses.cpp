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

// Sends CALL, its reply awaited within TIMEOUTMS from now; nullptr where it could not be sent.
struct UnrefPending {
    void operator()(DBusPendingCall* p) const { dbus_pending_call_unref(p); }
};
using Pending = std::unique_ptr<DBusPendingCall, UnrefPending>;

Pending Send(DBusConnection* c, DBusMessage* call, int timeoutMs) {
    DBusPendingCall* pending = nullptr;
    if (call == nullptr || !dbus_connection_send_with_reply(c, call, &pending, timeoutMs) ||
        pending == nullptr)
        return nullptr;
    return Pending(pending);
}

// The reply to PENDING, once it came or its time ran out; nullptr with ERROR set otherwise.
Message Reply(DBusPendingCall* pending, Error& error) {
    if (pending == nullptr) {
        dbus_set_error_const(&error.e, DBUS_ERROR_DISCONNECTED, "not sent");
        return nullptr;
    }
    dbus_pending_call_block(pending);
    Message reply(dbus_pending_call_steal_reply(pending));
    if (!reply) {
        dbus_set_error_const(&error.e, DBUS_ERROR_NO_REPLY, "no reply");
        return nullptr;
    }
    if (dbus_set_error_from_message(&error.e, reply.get()))
        return nullptr;
    return reply;
}

// As the toolkit connects to a bus: a private connection to the first address of the list
// that takes it (as dbus_bus_get_private does, without that function's process-wide lock,
// which a thread left behind would keep), then Hello, sent here: dbus_bus_register holds
// another such lock while it waits.
Connection Open(const std::string& addresses) {
    Error error;
    return Connection(dbus_connection_open_private(addresses.c_str(), &error.e));
}

Message NewHello() {
    return Message(dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS,
                                                DBUS_INTERFACE_DBUS, "Hello"));
}

// The unique name Hello gave is kept on the connection, as dbus_bus_register keeps it, so
// that the connection can be handed on as one the library registered.
BusAnswer Registered(DBusConnection* c, DBusPendingCall* hello) {
    Error error;
    const Message reply = Reply(hello, error);
    if (!reply)
        return AnswerOf(c, error.e);
    const char* name = nullptr;
    if (dbus_message_get_args(reply.get(), &error.e, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID) &&
        name != nullptr && dbus_bus_get_unique_name(c) == nullptr)
        dbus_bus_set_unique_name(c, name);
    return BusAnswer::Answers;
}

BusAnswer OpenAndRegister(const std::string& addresses, Clock::time_point deadline) {
    const Connection connection = Open(addresses);
    if (!connection)
        return BusAnswer::Absent;
    const Message hello = NewHello();
    const Pending pending = Send(connection.get(), hello.get(), MillisecondsLeft(deadline));
    return Registered(connection.get(), pending.get());
}

// The accessibility bus's address, as the bridge asks the session bus for it: only of a
// service that runs already (the bridge asks only once it is registered).
Message NewGetAddress() {
    Message ask(dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                             "GetAddress"));
    if (ask)
        dbus_message_set_auto_start(ask.get(), FALSE);
    return ask;
}

std::pair<BusAnswer, std::string> AccessibilityAddress(DBusConnection* session,
                                                       DBusPendingCall* asked) {
    Error error;
    const Message reply = Reply(asked, error);
    if (!reply)
        return {AnswerOf(session, error.e), {}};
    const char* address = nullptr;
    if (!dbus_message_get_args(reply.get(), &error.e, DBUS_TYPE_STRING, &address,
                               DBUS_TYPE_INVALID) ||
        address == nullptr || *address == '\0')
        return {BusAnswer::Absent, {}};
    return {BusAnswer::Answers, address};
}

} // namespace

// What the probe threads say, kept alive by each of them: the one that asked may be gone.
struct BusFindings {
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<BusAnswer> session;
    std::optional<Clock::time_point> accessibilityFrom; // when its own time began
    std::optional<BusAnswer> accessibility;
    std::string accessibilityAddress;
    // The registered session connection, once the probe is done with it: one reference,
    // until it is taken.
    DBusConnection* sessionConnection = nullptr;
    bool sessionReleased = false;

    BusFindings() = default;
    BusFindings(const BusFindings&) = delete;
    BusFindings& operator=(const BusFindings&) = delete;
    ~BusFindings() {
        if (sessionConnection != nullptr)
            CloseConnection()(sessionConnection);
    }
};

namespace {

void Record(BusFindings& findings, auto&& record) {
    {
        const std::lock_guard lock(findings.mutex);
        record();
    }
    findings.changed.notify_all();
}

// The session thread: Hello and, if ASK, org.a11y.Bus's GetAddress together (the bus takes
// them in order), then the bus that names. Each answer is reported as it comes.
void AskSession(const std::shared_ptr<BusFindings>& findings, const std::string& address,
                Clock::time_point deadline, bool ask, std::chrono::milliseconds timeout) {
    Connection session = Open(address);
    if (!session) {
        Record(*findings, [&] { findings->session = BusAnswer::Absent; });
        return;
    }
    // Kept for the toolkit where the bus registered us; closed otherwise.
    const auto release = [&](BusAnswer answer) {
        const bool keep =
            answer == BusAnswer::Answers && dbus_bus_get_unique_name(session.get()) != nullptr;
        DBusConnection* kept = keep ? session.release() : nullptr;
        Record(*findings, [&] {
            findings->sessionConnection = kept;
            findings->sessionReleased = true;
        });
    };
    const Message hello = NewHello();
    const Pending registered = Send(session.get(), hello.get(), MillisecondsLeft(deadline));
    const Message getAddress = ask ? NewGetAddress() : nullptr;
    // Its reply may come as late as the accessibility bus's own time allows.
    const Pending asked = ask ? Send(session.get(), getAddress.get(),
                                     MillisecondsLeft(deadline) + static_cast<int>(timeout.count()))
                              : nullptr;
    const BusAnswer answer = Registered(session.get(), registered.get());
    const auto askedFrom = Clock::now();
    const bool asking = ask && answer == BusAnswer::Answers;
    Record(*findings, [&] {
        findings->session = answer;
        if (asking)
            findings->accessibilityFrom = askedFrom;
    });
    if (!asking) {
        release(answer);
        return;
    }
    const auto namedBySession = AccessibilityAddress(session.get(), asked.get());
    release(answer);
    BusAnswer found = namedBySession.first;
    const std::string& named = namedBySession.second;
    if (found == BusAnswer::Answers) {
        Record(*findings, [&] { findings->accessibilityAddress = named; });
        found = OpenAndRegister(named, askedFrom + timeout);
    }
    Record(*findings, [&] { findings->accessibility = found; });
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
    return {};
}

BusInquiry::BusInquiry(const BusEnvironment& environment, std::chrono::milliseconds timeout)
    : timeout_(timeout), start_(Clock::now()) {
    asked_.sessionAddress = SessionBusAddress(environment);
    // The bridge takes an empty AT_SPI_BUS_ADDRESS for none.
    asked_.accessibilityAddress = environment.accessibility.value_or("");
    accessibilityGiven_ = !asked_.accessibilityAddress.empty();
    asked_.accessibilityFromEnvironment = accessibilityGiven_;
    const bool sessionAsked = !asked_.sessionAddress.empty();
    if (!sessionAsked && !accessibilityGiven_)
        return;

    dbus_threads_init_default();
    auto findings = std::make_shared<BusFindings>();
    if (!sessionAsked)
        findings->session = BusAnswer::Absent;
    try {
        if (sessionAsked)
            std::thread(AskSession, findings, asked_.sessionAddress, start_ + timeout,
                        !accessibilityGiven_, timeout)
                .detach();
        if (accessibilityGiven_)
            std::thread([findings, address = asked_.accessibilityAddress,
                         deadline = start_ + timeout] {
                const BusAnswer answer = OpenAndRegister(address, deadline);
                Record(*findings, [&] { findings->accessibility = answer; });
            }).detach();
    } catch (const std::system_error&) {
        // No thread to ask with: the toolkit is left to the buses as they are.
        return;
    }
    findings_ = std::move(findings);
}

BusAnswer BusInquiry::Session() const {
    if (!findings_)
        return BusAnswer::Absent;
    std::unique_lock lock(findings_->mutex);
    findings_->changed.wait_until(lock, start_ + timeout_,
                                  [&] { return findings_->session.has_value(); });
    return findings_->session.value_or(BusAnswer::Silent);
}

BusReport BusInquiry::Report() const {
    BusReport report = asked_;
    if (!findings_)
        return report;
    report.session = Session();
    std::unique_lock lock(findings_->mutex);
    std::optional<Clock::time_point> accessibilityDeadline;
    if (accessibilityGiven_)
        accessibilityDeadline = start_ + timeout_;
    else if (findings_->accessibilityFrom)
        accessibilityDeadline = *findings_->accessibilityFrom + timeout_;
    if (accessibilityDeadline) {
        findings_->changed.wait_until(lock, *accessibilityDeadline,
                                      [&] { return findings_->accessibility.has_value(); });
        report.accessibility = findings_->accessibility.value_or(BusAnswer::Silent);
        if (!accessibilityGiven_)
            report.accessibilityAddress = findings_->accessibilityAddress;
    }
    return report;
}

DBusConnection* BusInquiry::TakeSessionConnection() {
    if (!findings_ || Session() != BusAnswer::Answers)
        return nullptr;
    std::unique_lock lock(findings_->mutex);
    const auto until = findings_->accessibilityFrom.value_or(start_) + timeout_;
    findings_->changed.wait_until(lock, until, [&] { return findings_->sessionReleased; });
    return std::exchange(findings_->sessionConnection, nullptr);
}

BusReport ProbeBuses(const BusEnvironment& environment, std::chrono::milliseconds timeout) {
    return BusInquiry(environment, timeout).Report();
}

BusAnswer ProbeBus(const std::string& addresses, std::chrono::milliseconds timeout) {
    if (addresses.empty())
        return BusAnswer::Absent;
    dbus_threads_init_default();
    const auto findings = std::make_shared<BusFindings>();
    const auto deadline = Clock::now() + timeout;
    try {
        std::thread([findings, addresses, deadline] {
            const BusAnswer answer = OpenAndRegister(addresses, deadline);
            Record(*findings, [&] { findings->session = answer; });
        }).detach();
    } catch (const std::system_error&) {
        return BusAnswer::Absent;
    }
    std::unique_lock lock(findings->mutex);
    findings->changed.wait_until(lock, deadline, [&] { return findings->session.has_value(); });
    return findings->session.value_or(BusAnswer::Silent);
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
