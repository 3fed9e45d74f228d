// Preloaded into the program (scenarios/exitrace.sh): when the QApplication goes, holds Qt's
// Wayland event thread where a busy machine now and then leaves it, so that the hang of
// Qt's teardown comes every time (platform/widgets/Workarounds.h, EndBeforeWaylandTeardown).
// The event thread reads for the main thread: the main thread prepares each read and wakes
// the thread. Here the thread, woken, is held until stop() has woken it a second time, with
// the frame-queue thread waiting in wl_display_read_events by then. A program that never
// tears the client down meets none of this. Each step it takes goes to stderr.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMutex>

#include <wayland-client.h>

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Far beyond any step on a busy machine; a step that does not come is said on stderr.
constexpr auto bound = 20s;

template <typename F> F Next(const char* name) {
    void* symbol = dlsym(RTLD_NEXT, name);
    if (symbol == nullptr) {
        std::fprintf(stderr, "exit-race: %s not found\n", name);
        std::abort();
    }
    return reinterpret_cast<F>(symbol);
}

bool InQtWaylandThread(const void* caller) {
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    Dl_info info{};
    return std::strcmp(name, "WaylandEventThr") == 0 && dladdr(caller, &info) != 0 &&
           info.dli_fname != nullptr &&
           std::strstr(info.dli_fname, "libQt6WaylandClient") != nullptr;
}

std::atomic<wl_display*> display{nullptr};
std::atomic<bool> eventThreadSeen{false};
std::atomic<bool> armed{false};

std::mutex lock;
std::condition_variable changed;
bool frameThreadKnown = false;
pthread_t frameThread;
const void* heldOn = nullptr; // the wait condition the event thread is held on
bool held = false;
bool frameReading = false; // the frame-queue thread is in wl_display_read_events
bool released = false;

// Something for both threads to read.
void AskForAnswer() {
    wl_display* d = display.load();
    static_cast<void>(wl_display_sync(d));
    wl_display_flush(d);
}

} // namespace

extern "C" {

int wl_display_prepare_read(wl_display* d) {
    static const auto real = Next<int (*)(wl_display*)>("wl_display_prepare_read");
    if (display.exchange(d) == nullptr)
        std::fprintf(stderr, "exit-race: watching the program's Wayland connection\n");
    return real(d);
}

// Only the frame-queue thread prepares its own reads.
int wl_display_prepare_read_queue(wl_display* d, wl_event_queue* queue) {
    static const auto real =
        Next<int (*)(wl_display*, wl_event_queue*)>("wl_display_prepare_read_queue");
    if (InQtWaylandThread(__builtin_return_address(0))) {
        const std::lock_guard guard(lock);
        frameThread = pthread_self();
        frameThreadKnown = true;
    }
    return real(d, queue);
}

int wl_display_read_events(wl_display* d) {
    static const auto real = Next<int (*)(wl_display*)>("wl_display_read_events");
    bool frame = false;
    {
        const std::lock_guard guard(lock);
        frame = frameThreadKnown && pthread_equal(frameThread, pthread_self());
        if (frame) {
            frameReading = true;
            changed.notify_all();
        }
    }
    const int read = real(d);
    if (frame) {
        const std::lock_guard guard(lock);
        frameReading = false;
    }
    return read;
}

// QWaitCondition::wait(QMutex*, QDeadlineTimer)
bool _ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer(void* self, QMutex* mutex,
                                                       QDeadlineTimer deadline) {
    static const auto real = Next<bool (*)(void*, QMutex*, QDeadlineTimer)>(
        "_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer");
    const bool woken = real(self, mutex, deadline);
    if (!InQtWaylandThread(__builtin_return_address(0)))
        return woken;
    // Said once, so that a Qt whose thread or wait goes by another name fails the scenario
    // instead of passing it untested.
    if (!eventThreadSeen.exchange(true))
        std::fprintf(stderr, "exit-race: Qt's Wayland event thread waits for the main thread\n");
    if (!armed.load())
        return woken;
    std::unique_lock guard(lock);
    if (held || released)
        return woken;
    // Woken after the main thread prepared a read for it; its lock given up, as a thread
    // not yet running would not hold it.
    heldOn = self;
    held = true;
    changed.notify_all();
    guard.unlock();
    mutex->unlock();
    guard.lock();
    if (!changed.wait_for(guard, 2 * bound, [] { return released; }))
        std::fprintf(stderr, "exit-race: the event thread was not told to stop\n");
    guard.unlock();
    mutex->lock();
    return woken;
}

// QWaitCondition::wakeOne()
void _ZN14QWaitCondition7wakeOneEv(void* self) {
    static const auto real = Next<void (*)(void*)>("_ZN14QWaitCondition7wakeOneEv");
    bool stopping = false;
    {
        const std::lock_guard guard(lock);
        // The main thread prepares no read while the event thread holds one: this is stop().
        stopping = held && !released && self == heldOn;
    }
    if (stopping) {
        AskForAnswer();
        std::unique_lock guard(lock);
        if (changed.wait_for(guard, bound, [] { return frameReading; }))
            std::fprintf(stderr, "exit-race: the event thread, held, is told to stop; the "
                                 "frame-queue thread waits in wl_display_read_events\n");
        else
            std::fprintf(stderr, "exit-race: the frame-queue thread read nothing\n");
    }
    real(self);
    if (stopping) {
        const std::lock_guard guard(lock);
        released = true;
        changed.notify_all();
    }
}

// QApplication::~QApplication(), as main calls it.
void _ZN12QApplicationD1Ev(void* self) {
    static const auto real = Next<void (*)(void*)>("_ZN12QApplicationD1Ev");
    if (display.load() != nullptr) {
        std::fprintf(stderr, "exit-race: the QApplication goes with the Wayland client\n");
        armed.store(true);
        // Each answer sends the event thread round, and the main thread prepares its next
        // read; one of them finds the thread waiting for it.
        const auto until = std::chrono::steady_clock::now() + bound;
        std::unique_lock guard(lock);
        while (!held && std::chrono::steady_clock::now() < until) {
            guard.unlock();
            AskForAnswer();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            std::this_thread::sleep_for(10ms);
            guard.lock();
        }
        std::fprintf(stderr, held ? "exit-race: the event thread is held with a read prepared\n"
                                  : "exit-race: the event thread was never held\n");
    }
    real(self);
}

} // extern "C"
