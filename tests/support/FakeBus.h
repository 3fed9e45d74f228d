#pragma once

// D-Bus buses for the tests of the start-up probe, in the test's own process: buses that
// misbehave (FakeBus) or get the protocol wrong (ScriptedBus), a working one (DaemonBus, a
// dbus-daemon of the test's own configuration) and the accessibility bus launcher's service
// on it (AccessibilityService).
// Linux only.

#include <dbus/dbus.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace testsupport {

// What a fake bus does with a connection.
enum class Misbehaviour {
    Silent,    // takes it and never answers
    QueueFull, // takes none: its queue of connections not yet taken is full
    Bytes,     // answers the first bytes with 64 that are no reply, then nothing
    OkGuid,    // answers the first line with "OK <guid>", then nothing
    HangsUp,   // takes it and closes it at once
    Closed,    // (TCP) a port of its own where nothing listens
};

class FakeBus {
public:
    // A unix socket at PATH, or with an empty PATH a TCP port of 127.0.0.1.
    FakeBus(Misbehaviour kind, const std::string& path) : kind_(kind) {
        if (path.empty()) {
            fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t length = sizeof a;
            if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), length) != 0 ||
                ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length) != 0)
                throw std::runtime_error("no TCP port for a fake bus");
            address_ = "tcp:host=127.0.0.1,port=" + std::to_string(ntohs(a.sin_port));
        } else {
            fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un a{};
            a.sun_family = AF_UNIX;
            if (fd_ < 0 || path.size() >= sizeof a.sun_path)
                throw std::runtime_error("no socket for a fake bus at " + path);
            path.copy(a.sun_path, path.size());
            if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
                throw std::runtime_error("cannot bind a fake bus at " + path);
            char* escaped = dbus_address_escape_value(path.c_str());
            address_ = std::string("unix:path=") + escaped;
            dbus_free(escaped);
        }
        if (kind == Misbehaviour::Closed)
            return;
        if (::listen(fd_, kind == Misbehaviour::QueueFull ? 0 : 64) != 0)
            throw std::runtime_error("a fake bus cannot listen");
        if (kind == Misbehaviour::QueueFull) {
            // A backlog of 0 holds one connection not yet taken: this one.
            filler_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un a{};
            a.sun_family = AF_UNIX;
            path.copy(a.sun_path, path.size());
            if (::connect(filler_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
                throw std::runtime_error("cannot fill the fake bus's queue");
            return;
        }
        server_ = std::thread([this] { Serve(); });
    }
    ~FakeBus() {
        stop_ = true;
        if (server_.joinable())
            server_.join();
        for (const Client& c : clients_)
            if (c.fd >= 0)
                ::close(c.fd);
        if (filler_ >= 0)
            ::close(filler_);
        ::close(fd_); // wakes a connect still waiting on a full queue
    }
    FakeBus(const FakeBus&) = delete;
    FakeBus& operator=(const FakeBus&) = delete;

    const std::string& address() const { return address_; }
    // How many connections it has taken so far.
    int Taken() const { return taken_; }
    // Closes every connection it holds, and closes those it takes from now on at once.
    void HangUp() { hangUp_ = true; }

private:
    void Serve() {
        for (;;) {
            std::vector<pollfd> fds{{fd_, POLLIN, 0}};
            for (const Client& c : clients_)
                fds.push_back({c.answered ? -1 : c.fd, POLLIN, 0}); // -1: no longer watched
            if (::poll(fds.data(), fds.size(), 50) < 0 && errno != EINTR)
                return;
            if (stop_)
                return;
            if (hangUp_) {
                for (Client& c : clients_)
                    if (c.fd >= 0)
                        ::close(std::exchange(c.fd, -1));
            }
            for (std::size_t i = 1; i < fds.size(); ++i) {
                Client& client = clients_[i - 1];
                if (fds[i].revents == 0)
                    continue;
                char buffer[512];
                const ssize_t n = ::read(client.fd, buffer, sizeof buffer);
                if (n <= 0) {
                    client.answered = true; // gone: held, no longer watched
                    continue;
                }
                client.seen.append(buffer, static_cast<std::size_t>(n));
                std::string reply;
                if (kind_ == Misbehaviour::Bytes) {
                    // No line's end in them: the client waits for the rest of the line.
                    for (int b = 0; b < 64; ++b)
                        reply += static_cast<char>(0x80 + (b * 37) % 0x7f);
                } else if (kind_ == Misbehaviour::OkGuid &&
                           client.seen.find("\r\n") != std::string::npos) {
                    reply = "OK 0123456789abcdef0123456789abcdef\r\n";
                }
                if (reply.empty())
                    continue;
                static_cast<void>(::send(client.fd, reply.data(), reply.size(), MSG_NOSIGNAL));
                client.answered = true; // once: nothing more, ever
            }
            if (fds[0].revents & POLLIN) {
                const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
                if (c >= 0)
                    ++taken_;
                if (c >= 0 && (kind_ == Misbehaviour::HangsUp || hangUp_))
                    ::close(c);
                else if (c >= 0)
                    clients_.push_back({c, {}, false});
            }
        }
    }

    struct Client {
        int fd;
        std::string seen;
        bool answered;
    };

    Misbehaviour kind_;
    int fd_ = -1;
    int filler_ = -1;
    std::string address_;
    std::vector<Client> clients_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> hangUp_{false};
    std::atomic<int> taken_{0};
    std::thread server_;
};

// A bus that speaks the protocol up to a point, on a unix socket at PATH: it authenticates
// (or not) and answers the client's first messages as told. The client's messages are
// numbered from 1: Hello, then (asked together) org.a11y.Bus's GetAddress.
enum class Script {
    RejectsAuth,      // REJECTED to every AUTH: no mechanism is agreed
    ClosesOnAuth,     // closes the connection at the first AUTH
    HelloError,       // answers Hello with an error
    HelloGarbage,     // answers Hello with 64 bytes that are no message
    HelloCloses,      // closes the connection at Hello
    AnswersGetAddress // answers Hello, and GetAddress with the text given
};

class ScriptedBus {
public:
    ScriptedBus(Script script, const std::string& path, std::string address = {})
        : script_(script), getAddress_(std::move(address)) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        if (fd_ < 0 || path.size() >= sizeof a.sun_path)
            throw std::runtime_error("no socket for a scripted bus at " + path);
        path.copy(a.sun_path, path.size());
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 64) != 0)
            throw std::runtime_error("cannot listen as a scripted bus at " + path);
        char* escaped = dbus_address_escape_value(path.c_str());
        address_ = std::string("unix:path=") + escaped;
        dbus_free(escaped);
        server_ = std::thread([this] { Serve(); });
    }
    ~ScriptedBus() {
        stop_ = true;
        server_.join();
        for (const Client& c : clients_)
            if (c.fd >= 0)
                ::close(c.fd);
        ::close(fd_);
    }
    ScriptedBus(const ScriptedBus&) = delete;
    ScriptedBus& operator=(const ScriptedBus&) = delete;

    const std::string& address() const { return address_; }

private:
    struct Client {
        int fd;
        std::string seen;
        bool begun = false;    // past the authentication
        bool answered = false; // said all it says
    };

    // A reply to the client's message SERIAL, as a bus sends it.
    static std::string Marshalled(DBusMessage* m, dbus_uint32_t serial) {
        dbus_message_set_reply_serial(m, serial);
        dbus_message_set_serial(m, serial + 100);
        char* bytes = nullptr;
        int length = 0;
        std::string out;
        if (dbus_message_marshal(m, &bytes, &length))
            out.assign(bytes, static_cast<std::size_t>(length));
        dbus_free(bytes);
        dbus_message_unref(m);
        return out;
    }
    static std::string Return(const char* text, dbus_uint32_t serial) {
        DBusMessage* m = dbus_message_new(DBUS_MESSAGE_TYPE_METHOD_RETURN);
        dbus_message_append_args(m, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID);
        return Marshalled(m, serial);
    }

    // What to send for what the client has sent so far; closes it where the script says.
    std::string Answer(Client& c) {
        if (!c.begun) {
            const std::size_t end = c.seen.rfind("\r\n");
            if (end == std::string::npos)
                return {};
            std::string lines = c.seen.substr(0, end + 2);
            c.seen.erase(0, end + 2);
            std::string reply;
            for (std::size_t at = 0; at < lines.size();) {
                const std::size_t next = lines.find("\r\n", at);
                const std::string line = lines.substr(at, next - at);
                at = next + 2;
                if (line.find("AUTH") != std::string::npos) {
                    if (script_ == Script::ClosesOnAuth) {
                        ::close(std::exchange(c.fd, -1));
                        return {};
                    }
                    reply += script_ == Script::RejectsAuth
                                 ? "REJECTED NONE-SUCH\r\n"
                                 : "OK 0123456789abcdef0123456789abcdef\r\n";
                } else if (line == "NEGOTIATE_UNIX_FD") {
                    reply += "ERROR\r\n";
                } else if (line == "BEGIN") {
                    c.begun = true;
                    c.seen.insert(0, lines.substr(at));
                    break;
                } else {
                    reply += "ERROR\r\n";
                }
            }
            if (!c.begun)
                return reply;
        }
        if (c.seen.empty())
            return {};
        c.answered = true;
        switch (script_) {
        case Script::HelloCloses:
            ::close(std::exchange(c.fd, -1));
            return {};
        case Script::HelloGarbage:
            return std::string(64, '\x7f');
        case Script::HelloError: {
            DBusMessage* call = dbus_message_new(DBUS_MESSAGE_TYPE_METHOD_CALL);
            dbus_message_set_serial(call, 1);
            DBusMessage* error = dbus_message_new_error(call, DBUS_ERROR_ACCESS_DENIED, "no");
            dbus_message_unref(call);
            return Marshalled(error, 1);
        }
        default:
            return Return(":1.1", 1) + Return(getAddress_.c_str(), 2);
        }
    }

    void Serve() {
        while (!stop_) {
            std::vector<pollfd> fds{{fd_, POLLIN, 0}};
            for (const Client& c : clients_)
                fds.push_back({c.answered ? -1 : c.fd, POLLIN, 0});
            if (::poll(fds.data(), fds.size(), 50) < 0 && errno != EINTR)
                return;
            for (std::size_t i = 1; i < fds.size(); ++i) {
                Client& client = clients_[i - 1];
                if (fds[i].revents == 0 || client.fd < 0)
                    continue;
                char buffer[4096];
                const ssize_t n = ::read(client.fd, buffer, sizeof buffer);
                if (n <= 0) {
                    client.answered = true;
                    continue;
                }
                client.seen.append(buffer, static_cast<std::size_t>(n));
                const std::string reply = Answer(client);
                for (std::size_t sent = 0; client.fd >= 0 && sent < reply.size();) {
                    const ssize_t w =
                        ::send(client.fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
                    if (w <= 0)
                        break;
                    sent += static_cast<std::size_t>(w);
                }
            }
            if (fds[0].revents & POLLIN) {
                const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
                if (c >= 0) {
                    // A client that stops reading a long answer is given up on.
                    const timeval wait{5, 0};
                    ::setsockopt(c, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
                    clients_.push_back(Client{c, std::string()});
                }
            }
        }
    }

    Script script_;
    std::string getAddress_;
    int fd_ = -1;
    std::string address_;
    std::vector<Client> clients_;
    std::atomic<bool> stop_{false};
    std::thread server_;
};

// The program on PATH, or empty.
inline std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        const std::size_t colon = std::min(dirs.find(':', start), dirs.size());
        const std::string candidate = dirs.substr(start, colon - start) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = colon + 1;
    }
    return {};
}

// A working bus: dbus-daemon with a configuration of the test's own, listening in DIR.
class DaemonBus {
public:
    DaemonBus(const std::filesystem::path& dir, const std::string& name) {
        const std::string daemon = FindProgram("dbus-daemon");
        if (daemon.empty())
            return;
        const std::filesystem::path config = dir / (name + ".conf");
        std::ofstream(config) << "<busconfig><type>session</type>"
                              << "<listen>unix:path=" << (dir / name).string() << "</listen>"
                              << "<auth>EXTERNAL</auth><policy context=\"default\">"
                              << "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                              << "<allow eavesdrop=\"true\"/><allow own=\"*\"/>"
                              << "</policy></busconfig>\n";
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0)
            throw std::runtime_error("no pipe for dbus-daemon");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 3);
        const std::string configArg = "--config-file=" + config.string();
        std::vector<std::string> args{daemon, configArg, "--nofork", "--nosyslog",
                                      "--print-address=3"};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const int spawned =
            posix_spawn(&pid_, daemon.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (spawned != 0) {
            ::close(out[0]);
            pid_ = -1;
            throw std::runtime_error("cannot start dbus-daemon");
        }
        // Its address, once it takes connections; a liveness bound only.
        pollfd p{out[0], POLLIN, 0};
        char buffer[512];
        while (address_.find('\n') == std::string::npos && ::poll(&p, 1, 60000) > 0) {
            const ssize_t n = ::read(out[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            address_.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(out[0]);
        if (address_.find('\n') == std::string::npos)
            throw std::runtime_error("dbus-daemon gave no address");
        address_.erase(address_.find('\n'));
    }
    ~DaemonBus() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    DaemonBus(const DaemonBus&) = delete;
    DaemonBus& operator=(const DaemonBus&) = delete;

    bool started() const { return pid_ > 0; }
    const std::string& address() const { return address_; }

private:
    pid_t pid_ = -1;
    std::string address_;
};

// The accessibility bus launcher's service (org.a11y.Bus) on a bus: GetAddress answered with
// ADDRESS, or never answered when that is empty.
class AccessibilityService {
public:
    AccessibilityService(const std::string& bus, std::string address)
        : address_(std::move(address)) {
        DBusError error;
        dbus_error_init(&error);
        connection_ = dbus_connection_open_private(bus.c_str(), &error);
        if (connection_ == nullptr || !dbus_bus_register(connection_, &error) ||
            dbus_bus_request_name(connection_, "org.a11y.Bus", DBUS_NAME_FLAG_DO_NOT_QUEUE,
                                  &error) != DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
            const std::string why = error.message != nullptr ? error.message : "";
            dbus_error_free(&error);
            throw std::runtime_error("cannot be org.a11y.Bus: " + why);
        }
        serving_ = std::thread([this] {
            while (!stop_ && dbus_connection_read_write(connection_, 50)) {
                while (DBusMessage* m = dbus_connection_pop_message(connection_)) {
                    if (!address_.empty() &&
                        dbus_message_is_method_call(m, "org.a11y.Bus", "GetAddress")) {
                        DBusMessage* reply = dbus_message_new_method_return(m);
                        const char* a = address_.c_str();
                        dbus_message_append_args(reply, DBUS_TYPE_STRING, &a, DBUS_TYPE_INVALID);
                        dbus_connection_send(connection_, reply, nullptr);
                        dbus_message_unref(reply);
                    }
                    dbus_message_unref(m);
                }
            }
        });
    }
    ~AccessibilityService() {
        stop_ = true;
        serving_.join();
        dbus_connection_close(connection_);
        dbus_connection_unref(connection_);
    }
    AccessibilityService(const AccessibilityService&) = delete;
    AccessibilityService& operator=(const AccessibilityService&) = delete;

private:
    std::string address_;
    DBusConnection* connection_ = nullptr;
    std::atomic<bool> stop_{false};
    std::atomic<bool> hangUp_{false};
    std::atomic<int> taken_{0};
    std::thread serving_;
};

} // namespace testsupport
