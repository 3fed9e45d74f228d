#pragma once

// Runs a piece of a test in a child process, for what must not reach the test process or
// the host: mounts (in a private mount namespace, which ends with the child) and a change
// of user. Linux only.

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <functional>
#include <string>

namespace testsupport {

// What the child's body returned, or why the piece could not run here.
struct ChildResult {
    bool skipped = false;
    std::string report;
};

// A body returns this prefix and a reason when the machine cannot run it.
inline constexpr const char* kSkip = "SKIP: ";

namespace detail {

inline bool WriteWhole(const char* file, const std::string& text) {
    const int fd = open(file, O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return written;
}

// A mount namespace of the child's own, with nothing propagating back to the host. As root
// that is all it takes; anyone else gets it inside a user namespace, as root of that one.
inline std::string PrivateMounts() {
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    if (uid == 0) {
        if (unshare(CLONE_NEWNS) != 0) {
            return std::string(kSkip) + "no mount namespace here: " + std::strerror(errno);
        }
    } else {
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            return std::string(kSkip) + "no user namespace here: " + std::strerror(errno);
        }
        if (!WriteWhole("/proc/self/setgroups", "deny") ||
            !WriteWhole("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !WriteWhole("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
            return std::string(kSkip) + "cannot map the user into its namespace";
        }
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return std::string(kSkip) + "cannot make the mounts private: " + std::strerror(errno);
    }
    return {};
}

} // namespace detail

// Runs body in a forked child, with a private mount namespace when ownMounts, and returns
// its text. The child leaves by _exit: no destructor of the test's objects runs twice.
inline ChildResult InChild(bool ownMounts, const std::function<std::string()>& body) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        return {false, std::string("pipe: ") + std::strerror(errno)};
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        close(pipeFds[0]);
        close(pipeFds[1]);
        return {false, std::string("fork: ") + std::strerror(errno)};
    }
    if (child == 0) {
        close(pipeFds[0]);
        std::string report = ownMounts ? detail::PrivateMounts() : std::string();
        if (report.empty()) {
            try {
                report = body();
            } catch (const std::exception& error) {
                report = std::string("exception: ") + error.what();
            }
        }
        const char* data = report.data();
        std::size_t left = report.size();
        while (left > 0) {
            const ssize_t n = write(pipeFds[1], data, left);
            if (n <= 0) {
                break;
            }
            data += n;
            left -= static_cast<std::size_t>(n);
        }
        _exit(0);
    }
    close(pipeFds[1]);
    std::string report;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n > 0) {
            report.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    close(pipeFds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return {false, "the child ended abnormally (status " + std::to_string(status) + ")"};
    }
    if (report.rfind(kSkip, 0) == 0) {
        return {true, report.substr(std::strlen(kSkip))};
    }
    return {false, report};
}

// Inside InChild(true, ...): makes dir read-only by binding it onto itself read-only, which
// holds for root too. Empty when done, else a skip reason.
inline std::string MountReadOnly(const std::string& dir) {
    if (mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        return std::string(kSkip) + "cannot mount " + dir + " read-only: " + std::strerror(errno);
    }
    return {};
}

} // namespace testsupport
