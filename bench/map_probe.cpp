// Starts a program and reports how long it took from exec to its first top-level window
// being mapped, and to the first frame painted into it, and its peak resident set size.
//   map_probe HOLD_MS PROGRAM [ARGS...]          on X11 (DISPLAY)
//   map_probe --sway HOLD_MS PROGRAM [ARGS...]   on sway (SWAYSOCK)
// Prints: map_ms=<milliseconds> paint_ms=<milliseconds> maxrss_kb=<kilobytes>
//
// On sway the window is taken from sway's own "new" window event, which it sends when the
// window is mapped, and it maps a window at its first commit with a buffer, the first frame:
// there the two times are one.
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
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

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

pid_t Start(char** argv, int closeInChild) {
    const pid_t child = fork();
    if (child == 0) {
        // Not xcb_disconnect or shutdown: it would end the connection for the parent too.
        close(closeInChild);
        execv(argv[0], argv);
        _exit(127);
    }
    return child;
}

// Lets the window settle, so the peak covers it in use, ends the program and prints.
int Finish(pid_t child, int holdMs, double start, double mapped, double painted) {
    usleep(static_cast<useconds_t>(holdMs) * 1000);
    kill(child, SIGTERM);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    std::printf("map_ms=%.3f paint_ms=%.3f maxrss_kb=%ld\n", mapped - start, painted - start,
                usage.ru_maxrss);
    return 0;
}

// sway's IPC: "i3-ipc", the payload's length and the message's type, then the payload.
bool SendIpc(int fd, uint32_t type, const std::string& payload) {
    std::string message = "i3-ipc";
    const uint32_t header[2] = {static_cast<uint32_t>(payload.size()), type};
    message.append(reinterpret_cast<const char*>(header), sizeof header);
    message += payload;
    return send(fd, message.data(), message.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(message.size());
}

bool ReadAll(int fd, char* to, size_t size, double deadline) {
    while (size > 0) {
        pollfd p{fd, POLLIN, 0};
        const double left = deadline - NowMs();
        if (left <= 0 || poll(&p, 1, static_cast<int>(left) + 1) != 1)
            return false;
        const ssize_t n = recv(fd, to, size, 0);
        if (n <= 0)
            return false;
        to += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// One message: its type and payload; false on an error or past the deadline.
bool ReadIpc(int fd, uint32_t& type, std::string& payload, double deadline) {
    char header[14];
    if (!ReadAll(fd, header, sizeof header, deadline) || std::memcmp(header, "i3-ipc", 6) != 0)
        return false;
    uint32_t length = 0;
    std::memcpy(&length, header + 6, 4);
    std::memcpy(&type, header + 10, 4);
    payload.assign(length, '\0');
    return ReadAll(fd, payload.data(), length, deadline);
}

int OnSway(int holdMs, char** program) {
    const char* path = std::getenv("SWAYSOCK");
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    if (path == nullptr || std::strlen(path) >= sizeof a.sun_path) {
        std::fprintf(stderr, "map_probe: SWAYSOCK names no socket\n");
        return 2;
    }
    std::strcpy(a.sun_path, path);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    uint32_t type = 0;
    std::string payload;
    const uint32_t subscribe = 2;
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        !SendIpc(fd, subscribe, "[\"window\"]") || !ReadIpc(fd, type, payload, NowMs() + 5000) ||
        payload.find("true") == std::string::npos) {
        std::fprintf(stderr, "map_probe: cannot subscribe to sway's window events\n");
        return 2;
    }

    const double start = NowMs();
    const pid_t child = Start(program, fd);
    const uint32_t windowEvent = 0x80000003;
    double mapped = -1;
    while (mapped < 0 && NowMs() - start < 20000) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 50) == 1) {
            if (!ReadIpc(fd, type, payload, NowMs() + 5000))
                break;
            if (type == windowEvent && payload.find("\"change\": \"new\"") != std::string::npos)
                mapped = NowMs();
        } else if (waitpid(child, nullptr, WNOHANG) == child) {
            std::fprintf(stderr, "map_probe: the program ended before its window came\n");
            return 1;
        }
    }
    close(fd);
    if (mapped < 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        std::fprintf(stderr, "map_probe: no window within 20 s\n");
        return 1;
    }
    return Finish(child, holdMs, start, mapped, mapped);
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[1], "--sway") == 0)
        return OnSway(std::atoi(argv[2]), argv + 3);
    if (argc < 3) {
        std::fprintf(stderr, "usage: map_probe [--sway] HOLD_MS PROGRAM [ARGS...]\n");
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
    const pid_t child = Start(argv + 2, xcb_get_file_descriptor(c));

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

    const int finished = Finish(child, holdMs, start, mapped, painted);
    xcb_disconnect(c);
    return finished;
}
