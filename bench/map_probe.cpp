// Starts a program and reports how long it took from exec to its first top-level window
// being mapped, and its peak resident set size. X11 only.
//   map_probe HOLD_MS PROGRAM [ARGS...]
// Prints: map_ms=<milliseconds> maxrss_kb=<kilobytes>
#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

double NowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: map_probe HOLD_MS PROGRAM [ARGS...]\n");
        return 2;
    }
    const int holdMs = std::atoi(argv[1]);

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "map_probe: cannot connect to the display\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_request_check(c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &mask));

    const double start = NowMs();
    const pid_t child = fork();
    if (child == 0) {
        // Not xcb_disconnect: it would shut the connection down for the parent too.
        close(xcb_get_file_descriptor(c));
        execv(argv[2], argv + 2);
        _exit(127);
    }

    double mapped = -1;
    const int fd = xcb_get_file_descriptor(c);
    while (mapped < 0 && NowMs() - start < 20000) {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> hold(e, &std::free);
            if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY &&
                !reinterpret_cast<xcb_map_notify_event_t*>(e)->override_redirect) {
                mapped = NowMs();
                break;
            }
        }
        if (mapped >= 0)
            break;
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, 50);
        if (waitpid(child, nullptr, WNOHANG) == child) {
            std::fprintf(stderr, "map_probe: the program ended before mapping a window\n");
            return 1;
        }
    }
    if (mapped < 0) {
        kill(child, SIGKILL);
        std::fprintf(stderr, "map_probe: no window within 20 s\n");
        return 1;
    }

    // Let it paint and settle, so the peak covers a window in use.
    usleep(static_cast<useconds_t>(holdMs) * 1000);
    kill(child, SIGTERM);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    xcb_disconnect(c);
    std::printf("map_ms=%.3f maxrss_kb=%ld\n", mapped - start, usage.ru_maxrss);
    return 0;
}
