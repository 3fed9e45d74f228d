// Starts a program and reports how long it took from exec to its first top-level window
// being mapped, and to the first frame painted into it, and its peak resident set size.
// X11 only.
//   map_probe HOLD_MS PROGRAM [ARGS...]
// Prints: map_ms=<milliseconds> paint_ms=<milliseconds> maxrss_kb=<kilobytes>
//
// The first frame is the first drawing into the window, as the DAMAGE extension reports it,
// after which the window holds more than one colour: the server fills a newly shown window
// with its background first, which DAMAGE reports too. The probe reads the window's pixels
// only when DAMAGE says they changed, so it does not compete with the client for the server
// while that paints. The damage object is made on the MapNotify; the client paints only
// after its Expose, which the server sends together with our MapNotify.
#include <xcb/damage.h>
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

// True when the window's pixels are not all one colour.
bool HoldsAFrame(xcb_connection_t* c, xcb_window_t window) {
    const auto geometry = std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)>(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr), &std::free);
    if (!geometry)
        return false;
    const auto image = std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)>(
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                                          geometry->width, geometry->height, ~0u),
                            nullptr),
        &std::free);
    if (!image)
        return false;
    const int length = xcb_get_image_data_length(image.get());
    const auto* pixels = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image.get()));
    for (int i = 1; i < length / 4; ++i)
        if ((pixels[i] & 0xffffff) != (pixels[0] & 0xffffff))
            return true;
    return false;
}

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
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(c, &xcb_damage_id);
    if (damage == nullptr || !damage->present) {
        std::fprintf(stderr, "map_probe: the display has no DAMAGE extension\n");
        return 2;
    }
    std::free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));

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
    double painted = -1;
    xcb_window_t window = XCB_NONE;
    const int fd = xcb_get_file_descriptor(c);
    while (painted < 0 && NowMs() - start < 20000) {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> hold(e, &std::free);
            const int type = e->response_type & 0x7f;
            if (mapped < 0 && type == XCB_MAP_NOTIFY &&
                !reinterpret_cast<xcb_map_notify_event_t*>(e)->override_redirect) {
                mapped = NowMs();
                window = reinterpret_cast<xcb_map_notify_event_t*>(e)->window;
                xcb_damage_create(c, xcb_generate_id(c), window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                xcb_flush(c);
            } else if (mapped >= 0 && type == damage->first_event + XCB_DAMAGE_NOTIFY) {
                const double at = NowMs();
                // Emptied first, so that the next drawing is reported again.
                xcb_damage_subtract(c, reinterpret_cast<xcb_damage_notify_event_t*>(e)->damage,
                                    XCB_NONE, XCB_NONE);
                if (HoldsAFrame(c, window)) {
                    painted = at;
                    break;
                }
            }
        }
        if (painted >= 0)
            break;
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, 50);
        if (waitpid(child, nullptr, WNOHANG) == child) {
            std::fprintf(stderr, "map_probe: the program ended before painting a window\n");
            return 1;
        }
    }
    if (painted < 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        std::fprintf(stderr, "map_probe: no window painted within 20 s\n");
        return 1;
    }

    // Let it settle, so the peak covers a window in use.
    usleep(static_cast<useconds_t>(holdMs) * 1000);
    kill(child, SIGTERM);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    xcb_disconnect(c);
    std::printf("map_ms=%.3f paint_ms=%.3f maxrss_kb=%ld\n", mapped - start, painted - start,
                usage.ru_maxrss);
    return 0;
}
