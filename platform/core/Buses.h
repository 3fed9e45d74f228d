#pragma once
// The D-Bus session bus and accessibility bus, asked before the toolkit starts, with the
// bus library the toolkit uses (libdbus) and as the toolkit will ask them: a bus that takes
// the connection and never completes it holds the toolkit up for ever. Each bus is asked on
// a thread of its own, within a time of its own; a thread still blocked when its time is
// up is left behind: it holds only its own connection, none of the library's shared locks.
// Linux only: Windows has no D-Bus.

#include <chrono>
#include <optional>
#include <string>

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
// user's bus in the runtime directory, else autolaunch.
std::string SessionBusAddress(const BusEnvironment& environment);

// Opens the bus at ADDRESSES, each address of the list in order as the library tries them,
// and registers with it, within TIMEOUT.
BusAnswer ProbeBus(const std::string& addresses, std::chrono::milliseconds timeout);

struct BusReport {
    std::string sessionAddress;
    BusAnswer session = BusAnswer::Absent;
    // From AT_SPI_BUS_ADDRESS, else what the session bus's org.a11y.Bus gave; empty when
    // the session bus was asked and did not say (accessibility Silent: it did not answer).
    std::string accessibilityAddress;
    bool accessibilityFromEnvironment = false;
    BusAnswer accessibility = BusAnswer::Absent; // Absent also when there is none to find
};

// Both buses, TIMEOUT for each: the session bus, and the accessibility bus from
// AT_SPI_BUS_ADDRESS (at the same time) or else as the bridge finds it, by asking the
// session bus once that has answered; the time for it starts then and covers the question.
BusReport ProbeBuses(const BusEnvironment& environment, std::chrono::milliseconds timeout);

// What to cut after a probe, and the one line that says so; nothing to cut when both
// answered or are absent.
struct BusCut {
    bool session = false;
    bool accessibility = false;
    std::string line; // without the newline
};
BusCut CutFor(const BusReport& report);

// The address given to a cut bus: the library refuses it at once.
inline constexpr const char* DisabledBusAddress = "disabled:";

} // namespace platform
