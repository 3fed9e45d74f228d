// Asking a D-Bus socket whether it answers, within a time limit.
#include "platform/widgets/BusProbe.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

using platform::BusAnswer;
using platform::ProbeBus;
using namespace std::chrono_literals;

// A listening unix socket; the kernel completes connections to it whether or not anyone
// accepts them, as a wedged bus does.
class Listener {
public:
    explicit Listener(const std::string& name, bool abstract = false) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        const std::size_t offset = abstract ? 1 : 0;
        name.copy(a.sun_path + offset, sizeof a.sun_path - 1 - offset);
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                                   name.size() + (abstract ? 0 : 1));
        ok_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&a), length) == 0 &&
              ::listen(fd_, 8) == 0;
    }
    ~Listener() {
        if (answering_.joinable()) {
            ::shutdown(fd_, SHUT_RDWR); // ends an accept still waiting
            answering_.join();
        }
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool ok() const { return ok_; }

    // Takes one connection, reads the client's first line and replies as a bus does.
    void AnswerOnce() {
        answering_ = std::thread([fd = fd_] {
            const int c = ::accept(fd, nullptr, nullptr);
            if (c < 0)
                return;
            char line[256];
            const ssize_t n = ::read(c, line, sizeof line);
            if (n > 0) {
                const char reply[] = "REJECTED EXTERNAL\r\n";
                static_cast<void>(::send(c, reply, sizeof reply - 1, MSG_NOSIGNAL));
            }
            ::close(c);
        });
    }

private:
    int fd_ = -1;
    bool ok_ = false;
    std::thread answering_;
};

class BusProbe : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    std::string Path(const char* name) const { return dir_.filePath(name).toStdString(); }
    QTemporaryDir dir_;
};

TEST_F(BusProbe, SilentOnlyWhenItTakesTheConnectionAndNeverAnswers) {
    Listener silent(Path("silent"));
    Listener answering(Path("answering"));
    ASSERT_TRUE(silent.ok() && answering.ok());
    answering.AnswerOnce();

    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(ProbeBus("unix:path=" + Path("silent"), 200ms), BusAnswer::Silent);
    EXPECT_GE(std::chrono::steady_clock::now() - begin, 200ms); // it waited the time out
    EXPECT_EQ(ProbeBus("unix:path=" + Path("answering") + ",guid=0123", 5s), BusAnswer::Answers);
    EXPECT_EQ(ProbeBus("unix:path=" + Path("nothing-here"), 5s), BusAnswer::Absent);
    EXPECT_EQ(ProbeBus("", 5s), BusAnswer::Absent);
}

TEST_F(BusProbe, ReadsTheAddressListAsTheBusLibraryDoes) {
    Listener silent(Path("a b"));
    const std::string abstractName = "tallyfold-probe-" + std::to_string(::getpid());
    Listener abstract(abstractName, true);
    ASSERT_TRUE(silent.ok() && abstract.ok());
    const std::string escaped = "unix:path=" + Path("a%20b");
    struct Row {
        std::string addresses;
        BusAnswer answer;
    };
    const Row rows[] = {
        {escaped, BusAnswer::Silent},
        // The first address that takes the connection counts.
        {"unix:path=" + Path("nothing-here") + ";" + escaped, BusAnswer::Silent},
        {"unix:abstract=" + abstractName + ",guid=0123", BusAnswer::Silent},
        {"unix:abstract=" + abstractName + "-not", BusAnswer::Absent},
        // Not tried here: the toolkit is left to them.
        {"tcp:host=localhost,port=1", BusAnswer::NotProbed},
        {"autolaunch:", BusAnswer::NotProbed},
        {"unix:path=" + Path("nothing-here") + ";autolaunch:", BusAnswer::NotProbed},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.addresses);
        EXPECT_EQ(ProbeBus(row.addresses, 100ms), row.answer);
    }
}

} // namespace
