// The cost of asking the buses at start when they work: the probe the program runs
// (platform::ProbeBuses: the session bus, then the accessibility bus it names), against the
// probe it ran before, the yardstick: one unix connect to the session bus and the first
// line of the handshake, until any reply. Both in every round, in alternating order; each
// round gives one ratio probe/yardstick.
//   bus_probe [ROUNDS]   (DBUS_SESSION_BUS_ADDRESS: a working unix:path= bus; bench/bus-probe.sh
//                         starts one, with AT-SPI's bus launcher)
// Prints min / median / max of the ratios and the medians of both in microseconds.
#include "platform/core/Buses.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Microseconds(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

// The yardstick, as the program asked before: any reply to the start of the handshake.
bool Yardstick(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    path.copy(a.sun_path, sizeof a.sun_path - 1);
    bool answered = false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        std::string hello(1, '\0');
        hello += "AUTH EXTERNAL ";
        for (const char digit : std::to_string(::getuid())) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(digit));
            hello += hex;
        }
        hello += "\r\n";
        pollfd p{fd, POLLIN, 0};
        answered =
            ::send(fd, hello.data(), hello.size(), MSG_NOSIGNAL) > 0 && ::poll(&p, 1, 1000) == 1;
    }
    ::close(fd);
    return answered;
}

struct Stats {
    double min, median, max;
};
Stats Of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v.front(), v[(v.size() - 1) / 2], v.back()};
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 201;
    const char* session = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string address = session != nullptr ? session : "";
    if (rounds <= 0 || address.rfind("unix:path=", 0) != 0) {
        std::fprintf(stderr, "usage: DBUS_SESSION_BUS_ADDRESS=unix:path=... bus_probe [ROUNDS]\n");
        return 2;
    }
    const std::string path = address.substr(10, address.find(',') - 10);
    const platform::BusEnvironment environment{address, std::nullopt, std::nullopt};
    const auto timeout = std::chrono::seconds(1);

    // What the program finds: both buses must work, or the figure is of something else.
    const platform::BusReport report = platform::ProbeBuses(environment, timeout);
    if (report.session != platform::BusAnswer::Answers ||
        report.accessibility != platform::BusAnswer::Answers || !Yardstick(path)) {
        std::fprintf(stderr, "bus_probe: the session bus and the accessibility bus it names must "
                             "both answer\n");
        return 1;
    }

    std::vector<double> probe, yardstick, ratio;
    for (int i = 0; i < rounds; ++i) {
        double p = 0, y = 0;
        for (int turn = 0; turn < 2; ++turn) {
            const auto begin = Clock::now();
            if ((turn == 0) == (i % 2 == 0)) {
                static_cast<void>(platform::ProbeBuses(environment, timeout));
                p = Microseconds(Clock::now() - begin);
            } else {
                static_cast<void>(Yardstick(path));
                y = Microseconds(Clock::now() - begin);
            }
        }
        probe.push_back(p);
        yardstick.push_back(y);
        ratio.push_back(p / y);
    }
    const Stats r = Of(ratio), p = Of(probe), y = Of(yardstick);
    std::printf("rounds: %d, alternating\n", rounds);
    std::printf("probe / yardstick: min %.2f median %.2f max %.2f\n", r.min, r.median, r.max);
    std::printf("medians: probe %.0f us (min %.0f, max %.0f), yardstick %.0f us (min %.0f, max "
                "%.0f)\n",
                p.median, p.min, p.max, y.median, y.min, y.max);
    return 0;
}
