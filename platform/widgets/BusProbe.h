#pragma once
// A D-Bus session or accessibility bus that takes a connection and never completes it holds
// up the toolkit for ever: Qt's screen-reader bridge, KDE's platform theme and GTK's (under
// the gtk3 theme) wait for it with no time limit while the application starts. Here the
// buses are asked first, each with a time limit (platform/core/Buses.h), and the toolkit
// starts without those that stay silent.

#include <chrono>
#include <optional>
#include <string>

namespace platform {

// While it lives, after a bus failed to answer within the time: the toolkit finds no such
// bus (the session bus, or the accessibility bus, or both), so it starts without them, the
// screen-reader bridge without its bus, and one line on standard error says so. Release,
// once the toolkit has started, makes the bridge (still without them) and puts the
// environment back, so that programs started later (the mail link's) get it as it was.
// Does nothing on Windows.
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
    std::optional<std::string> noBridge_;
};

} // namespace platform
