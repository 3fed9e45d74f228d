#pragma once
// The D-Bus session bus and accessibility bus, asked at start with the bus library the
// toolkit uses (libdbus) and as the toolkit will ask them: a bus that takes the connection
// and never completes it holds the toolkit up for ever. Each bus is asked on a thread of its
// own, within a time of its own; a thread still blocked when its time is up is left behind:
// it holds only its own connection, none of the library's shared locks.
// Linux only: Windows has no D-Bus.

#include <chrono>
#include <memory>
#include <optional>
#include <string>

struct DBusConnection; // libdbus's

namespace platform {

enum class BusAnswer {
    Answers, // the connection is made and the bus registered us (Hello)
    Absent,  // nothing there, or it turned us away: the toolkit gives up at once by itself
    Silent,  // not done within its time
};

// What the bus library and the screen-reader bridge read from the environment; nullopt
// where the variable is not set.
struct BusEnvironment {
    std::optional<std::string> session;       // DBUS_SESSION_BUS_ADDRESS
    std::optional<std::string> runtimeDir;    // XDG_RUNTIME_DIR
    std::optional<std::string> accessibility; // AT_SPI_BUS_ADDRESS
};

// The session bus's address list as the bus library makes it: the variable, else the
// user's bus in the runtime directory. Empty where there is neither: the library would
// then start a bus of its own (autolaunch), which the program never asks for.
std::string SessionBusAddress(const BusEnvironment& environment);

struct BusReport {
    std::string sessionAddress; // empty: no session bus to ask
    BusAnswer session = BusAnswer::Absent;
    // From AT_SPI_BUS_ADDRESS, else what the session bus's org.a11y.Bus gave; empty when
    // the session bus was asked and did not say (accessibility Silent: it did not answer).
    std::string accessibilityAddress;
    // The bridge takes it from AT_SPI_BUS_ADDRESS, as given or as handed to it.
    bool accessibilityFromEnvironment = false;
    BusAnswer accessibility = BusAnswer::Absent; // Absent also when there is none to find
};

struct BusFindings;

// Both buses, asked from the moment it is made, TIMEOUT for each: the session bus, and the
// accessibility bus from AT_SPI_BUS_ADDRESS (at the same time) or else as the bridge finds
// it, from the session bus's org.a11y.Bus, asked together with the registration; the time
// for it starts once the session bus has answered. Ask for the answers from any thread.
class BusInquiry {
public:
    BusInquiry(const BusEnvironment& environment, std::chrono::milliseconds timeout);

    const std::string& SessionAddress() const { return asked_.sessionAddress; }
    // The session bus's answer: waits at most until its time is up.
    BusAnswer Session() const;
    // Both answers: waits at most until each one's time is up.
    BusReport Report() const;
    // The session bus's connection the probe made, registered, for the toolkit to take as
    // its own instead of making a second one (which a slow bus makes it wait for again):
    // nullptr where the session bus did not answer, or it was taken. Waits as Session()
    // does, then for the probe to be done with it, at most until the accessibility bus's
    // time is up. The caller owns the reference.
    DBusConnection* TakeSessionConnection();

private:
    BusReport asked_;
    bool accessibilityGiven_ = false;
    std::chrono::milliseconds timeout_;
    std::chrono::steady_clock::time_point start_;
    std::shared_ptr<BusFindings> findings_; // null: no thread could be started
};

// Asked and waited for at once.
BusReport ProbeBuses(const BusEnvironment& environment, std::chrono::milliseconds timeout);

// One bus at ADDRESSES (each address of the list in order, as the library tries them),
// within TIMEOUT: the accessibility bus the X11 root window names, once the toolkit's own
// display connection has read it.
BusAnswer ProbeBus(const std::string& addresses, std::chrono::milliseconds timeout);

// What to cut after a probe, and the one line that says so; nothing to cut when both
// answered or are absent.
struct BusCut {
    bool session = false;
    bool accessibility = false;
    std::string line; // without the newline
};
BusCut CutFor(const BusReport& report);

// The address given to a cut bus, or where there is none: the library refuses it at once.
inline constexpr const char* DisabledBusAddress = "disabled:";

} // namespace platform
