#pragma once
// A D-Bus session or accessibility bus that takes a connection and never answers holds
// up the toolkit for ever: Qt's screen-reader bridge, KDE's platform theme and GTK's
// (under the gtk3 theme) wait for it with no time limit while the application starts.
// Here the buses are asked first, with a time limit, and where one stays silent the
// toolkit starts without them.

#include <chrono>
#include <string>

namespace platform {

enum class BusAnswer {
    Answers,   // it took the connection and answered the handshake, or hung up
    Absent,    // nothing takes the connection: the toolkit gives up at once by itself
    Silent,    // it took the connection and sent nothing back within the time
    NotProbed, // no address of it can be tried here (tcp, autolaunch, ...)
};

// Connects to the first D-Bus address of the list (unix:path= or unix:abstract=) that
// takes the connection, sends the start of the authentication, and waits for any reply
// until the timeout.
BusAnswer ProbeBus(const std::string& addresses, std::chrono::milliseconds timeout);

// While it lives, after a bus failed to answer within the time (together, for both
// buses): the toolkit finds no session bus and no accessibility bus, so it starts
// without the screen-reader bridge and its themes without their bus, and one line on
// standard error says so. Release, once the toolkit has started, makes the bridge (still
// without them) and puts the environment back, so that programs started later (the mail
// link's) get it as it was. Does nothing on Windows.
class SilentBusGuard {
public:
    explicit SilentBusGuard(std::chrono::milliseconds timeout);
    ~SilentBusGuard();
    SilentBusGuard(const SilentBusGuard&) = delete;
    SilentBusGuard& operator=(const SilentBusGuard&) = delete;

    bool Engaged() const { return engaged_; }
    void Release();

private:
    bool engaged_ = false;
    bool hadSession_ = false;
    bool hadAccessibility_ = false;
    std::string session_;
    std::string accessibility_;
};

} // namespace platform
