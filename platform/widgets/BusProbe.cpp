#include "platform/widgets/BusProbe.h"

#include <QAccessible>
#include <QByteArray>
#include <QCoreApplication>
#include <QtGlobal>

#include <cstdio>
#include <string_view>

#ifndef _WIN32
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace platform {

#ifndef _WIN32

namespace {

using Clock = std::chrono::steady_clock;

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The value of KEY in "transport:key=value,key=value", %-escapes undone; nullopt when the
// entry has no such key.
std::optional<std::string> AddressValue(std::string_view entry, std::string_view key) {
    std::string_view rest = entry.substr(entry.find(':') + 1);
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        const std::string_view pair = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        if (pair.size() <= key.size() || pair.substr(0, key.size()) != key ||
            pair[key.size()] != '=')
            continue;
        std::string value;
        const std::string_view escaped = pair.substr(key.size() + 1);
        for (std::size_t i = 0; i < escaped.size(); ++i) {
            const int high = i + 2 < escaped.size() ? HexDigit(escaped[i + 1]) : -1;
            const int low = high >= 0 ? HexDigit(escaped[i + 2]) : -1;
            if (escaped[i] == '%' && low >= 0) {
                value += static_cast<char>(high * 16 + low);
                i += 2;
            } else {
                value += escaped[i];
            }
        }
        return value;
    }
    return std::nullopt;
}

class Socket {
public:
    Socket() : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {}
    ~Socket() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

int MillisecondsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Waits for the events on the socket until the deadline; false when none came.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
    pollfd p{fd, events, 0};
    for (;;) {
        const int n = ::poll(&p, 1, MillisecondsLeft(deadline));
        if (n > 0)
            return true;
        if (n == 0 || errno != EINTR)
            return false;
    }
}

// One unix-socket address: Absent when nothing takes the connection there.
BusAnswer ProbeUnix(const std::string& name, bool abstract, Clock::time_point deadline) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;
    if (name.empty() || name.size() + offset >= sizeof address.sun_path)
        return BusAnswer::Absent;
    std::memcpy(address.sun_path + offset, name.data(), name.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                               name.size() + (abstract ? 0 : 1));
    const Socket s;
    if (s.fd() < 0)
        return BusAnswer::NotProbed;
    if (::connect(s.fd(), reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        if (errno != EAGAIN && errno != EINPROGRESS)
            return BusAnswer::Absent;
        // The queue of connections not yet taken is full: a bus that takes none.
        if (!WaitFor(s.fd(), POLLOUT, deadline))
            return BusAnswer::Silent;
        int error = 0;
        socklen_t size = sizeof error;
        if (::getsockopt(s.fd(), SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
            return BusAnswer::Absent;
    }
    // The credentials byte, then the EXTERNAL mechanism with the user id in hex digits of
    // its decimal text, as every client starts; any reply, or hanging up, is an answer.
    std::string hello(1, '\0');
    hello += "AUTH EXTERNAL ";
    for (const char digit : std::to_string(::getuid())) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(digit));
        hello += hex;
    }
    hello += "\r\n";
    if (::send(s.fd(), hello.data(), hello.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(hello.size()))
        return BusAnswer::Answers; // it hung up already: the toolkit fails at once too
    return WaitFor(s.fd(), POLLIN, deadline) ? BusAnswer::Answers : BusAnswer::Silent;
}

BusAnswer Probe(std::string_view addresses, Clock::time_point deadline) {
    while (!addresses.empty()) {
        const std::size_t semicolon = addresses.find(';');
        const std::string_view entry = addresses.substr(0, semicolon);
        addresses = semicolon == std::string_view::npos ? std::string_view()
                                                        : addresses.substr(semicolon + 1);
        if (entry.substr(0, 5) != "unix:")
            return entry.empty() ? BusAnswer::Absent : BusAnswer::NotProbed;
        BusAnswer answer = BusAnswer::Absent;
        if (const auto path = AddressValue(entry, "path"))
            answer = ProbeUnix(*path, false, deadline);
        else if (const auto name = AddressValue(entry, "abstract"))
            answer = ProbeUnix(*name, true, deadline);
        if (answer != BusAnswer::Absent)
            return answer;
        // Like the bus library, on to the next address.
    }
    return BusAnswer::Absent;
}

std::optional<std::string> Environment(const char* name) {
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    return qgetenv(name).toStdString();
}

} // namespace

BusAnswer ProbeBus(const std::string& addresses, std::chrono::milliseconds timeout) {
    return Probe(addresses, Clock::now() + timeout);
}

SilentBusGuard::SilentBusGuard(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    const std::optional<std::string> session = Environment("DBUS_SESSION_BUS_ADDRESS");
    const std::optional<std::string> accessibility = Environment("AT_SPI_BUS_ADDRESS");
    // Without an address the bus library takes the user's bus in the runtime directory.
    std::string sessionAddress;
    if (session)
        sessionAddress = *session;
    else if (const auto runtime = Environment("XDG_RUNTIME_DIR"))
        sessionAddress = "unix:path=" + *runtime + "/bus";

    std::string silent;
    if (Probe(sessionAddress, deadline) == BusAnswer::Silent)
        silent = "the session bus (" + sessionAddress + ")";
    if (accessibility && !accessibility->empty() &&
        Probe(*accessibility, deadline) == BusAnswer::Silent)
        silent +=
            (silent.empty() ? "" : " and ") + ("the accessibility bus (" + *accessibility + ")");
    if (silent.empty())
        return;

    std::fprintf(stderr,
                 "tallyfold: %s does not answer; starting without the screen-reader bridge\n",
                 silent.c_str());
    engaged_ = true;
    hadSession_ = session.has_value();
    session_ = session.value_or(std::string());
    hadAccessibility_ = accessibility.has_value();
    accessibility_ = accessibility.value_or(std::string());
    // An address no bus library can connect to, so they give up at once.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    qunsetenv("AT_SPI_BUS_ADDRESS");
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
}

#else

BusAnswer ProbeBus(const std::string&, std::chrono::milliseconds) {
    return BusAnswer::NotProbed;
}

SilentBusGuard::SilentBusGuard(std::chrono::milliseconds) {}

void SilentBusGuard::Release() {}

#endif

SilentBusGuard::~SilentBusGuard() {
    Release();
}

} // namespace platform
