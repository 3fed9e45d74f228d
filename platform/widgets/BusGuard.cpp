#include "platform/widgets/BusGuard.h"

#include <QGuiApplication>
#include <QString>

#include <dbus/dbus.h>
#include <dlfcn.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

extern char** environ;

namespace platform {

namespace {

std::atomic<BusGuard*> active{nullptr};

// What getenv gives: the value in the environment as it stands.
char* EnvironmentValue(const char* name) {
    const std::size_t length = std::strlen(name);
    if (length == 0 || environ == nullptr)
        return nullptr;
    for (char** entry = environ; *entry != nullptr; ++entry)
        if (std::strncmp(*entry, name, length) == 0 && (*entry)[length] == '=')
            return *entry + length + 1;
    return nullptr;
}

std::optional<std::string> Variable(const char* name) {
    const char* value = EnvironmentValue(name);
    if (value == nullptr)
        return std::nullopt;
    return std::string(value);
}

struct Free {
    void operator()(void* p) const { std::free(p); }
};

// The accessibility bus the X11 root window names, read as the bridge reads it
// (QXcbNativeInterface::atspiBus: the AT_SPI_BUS property, a string, at most 512 bytes),
// on the toolkit's own display connection. Empty where there is none.
std::string RootWindowBus() {
    if (QGuiApplication::platformName() != QLatin1String("xcb") || qGuiApp == nullptr)
        return {};
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr)
        return {};
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const std::unique_ptr<xcb_intern_atom_reply_t, Free> atom(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, 10, "AT_SPI_BUS"), nullptr));
    if (screen == nullptr || !atom || atom->atom == XCB_ATOM_NONE)
        return {};
    const std::unique_ptr<xcb_get_property_reply_t, Free> property(xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, screen->root, atom->atom, XCB_ATOM_STRING, 0, 128),
        nullptr));
    if (!property)
        return {};
    const auto* data = static_cast<const char*>(xcb_get_property_value(property.get()));
    return std::string(
        data, static_cast<std::size_t>(std::max(0, xcb_get_property_value_length(property.get()))));
}

} // namespace

BusGuard::BusGuard(std::chrono::milliseconds timeout)
    : inquiry_({Variable("DBUS_SESSION_BUS_ADDRESS"), Variable("XDG_RUNTIME_DIR"),
                Variable("AT_SPI_BUS_ADDRESS")},
               timeout),
      timeout_(timeout) {
    active.store(this, std::memory_order_release);
}

BusGuard::~BusGuard() {
    active.store(nullptr, std::memory_order_release);
}

void BusGuard::DecideSession() {
    if (sessionDecided_)
        return;
    report_.sessionAddress = inquiry_.SessionAddress();
    report_.session = inquiry_.Session();
    // An address the bus libraries refuse at once: no autolaunch where there is none.
    if (report_.sessionAddress.empty() || report_.session == BusAnswer::Silent)
        session_ = DisabledBusAddress;
    withoutSession_ = report_.session != BusAnswer::Answers;
    sessionDecided_ = true;
}

void BusGuard::DecideAccessibility() {
    if (accessibilityDecided_)
        return;
    DecideSession();
    const BusReport asked = inquiry_.Report();
    report_.accessibilityAddress = asked.accessibilityAddress;
    report_.accessibilityFromEnvironment = asked.accessibilityFromEnvironment;
    report_.accessibility = asked.accessibility;
    const bool withoutSession = report_.session != BusAnswer::Answers;
    // On the session bus Qt's bridge also takes the root window's bus; without one (none,
    // absent or cut) it would not look there, so it is handed that bus. Only the toolkit's
    // thread reads the display.
    if (!asked.accessibilityFromEnvironment && report_.accessibility != BusAnswer::Silent &&
        std::this_thread::get_id() == toolkitThread_) {
        const std::string root = RootWindowBus();
        const bool judged = !withoutSession && report_.accessibility == BusAnswer::Answers &&
                            root == report_.accessibilityAddress;
        if (!root.empty() && !judged) {
            const BusAnswer answer = ProbeBus(root, timeout_);
            if (answer == BusAnswer::Silent || (withoutSession && answer == BusAnswer::Answers)) {
                report_.accessibility = answer;
                report_.accessibilityAddress = root;
                report_.accessibilityFromEnvironment = withoutSession;
            }
            if (withoutSession && answer == BusAnswer::Answers)
                accessibility_ = root;
        }
    }
    if (report_.accessibility == BusAnswer::Silent) {
        // The bridges take AT_SPI_BUS_ADDRESS before anything else; GTK's would also say on
        // stderr that it cannot connect.
        accessibility_ = DisabledBusAddress;
        noBridge_ = "1";
    }
    accessibilityDecided_ = true;
    const BusCut cut = CutFor(report_);
    if (!cut.line.empty())
        std::fprintf(stderr, "%s\n", cut.line.c_str());
}

void BusGuard::Settle() {
    const std::lock_guard lock(mutex_);
    DecideAccessibility();
}

bool BusGuard::BridgeGivenItsBus() const {
    return accessibilityDecided_ && report_.accessibilityFromEnvironment &&
           report_.accessibility == BusAnswer::Answers;
}

bool BusGuard::WithoutSessionBus() const {
    return withoutSession_;
}

const char* BusGuard::Read(const char* name) {
    BusGuard* guard = active.load(std::memory_order_acquire);
    if (guard == nullptr)
        return nullptr;
    const std::optional<std::string>* value = nullptr;
    if (std::strcmp(name, "DBUS_SESSION_BUS_ADDRESS") == 0) {
        if (!guard->sessionDecided_) {
            const std::lock_guard lock(guard->mutex_);
            guard->DecideSession();
        }
        value = &guard->session_;
    } else if (std::strcmp(name, "AT_SPI_BUS_ADDRESS") == 0 ||
               std::strcmp(name, "NO_AT_BRIDGE") == 0) {
        if (!guard->accessibilityDecided_) {
            const std::lock_guard lock(guard->mutex_);
            guard->DecideAccessibility();
        }
        value = name[0] == 'A' ? &guard->accessibility_ : &guard->noBridge_;
    }
    // Set once, before its flag, and kept while the guard lives.
    return value != nullptr && value->has_value() ? (*value)->c_str() : nullptr;
}

DBusConnection* BusGuard::TakeSessionConnection() {
    BusGuard* guard = active.load(std::memory_order_acquire);
    if (guard == nullptr)
        return nullptr;
    {
        const std::lock_guard lock(guard->mutex_);
        guard->DecideSession();
    }
    // The library reads its address once, from the environment as it stands then.
    const std::string address = SessionBusAddress(
        {Variable("DBUS_SESSION_BUS_ADDRESS"), Variable("XDG_RUNTIME_DIR"), std::nullopt});
    if (guard->session_.has_value() || address != guard->inquiry_.SessionAddress())
        return nullptr;
    return guard->inquiry_.TakeSessionConnection();
}

} // namespace platform

// libdbus's own, where the guard has no connection to give (BusGuard.h).
extern "C" DBusConnection* dbus_bus_get_private(DBusBusType type, DBusError* error) {
    if (type == DBUS_BUS_SESSION) {
        if (DBusConnection* connection = platform::BusGuard::TakeSessionConnection()) {
            // As the library leaves a connection to a well-known bus.
            dbus_connection_set_exit_on_disconnect(connection, TRUE);
            return connection;
        }
    }
    using Function = DBusConnection* (*)(DBusBusType, DBusError*);
    static const auto library =
        reinterpret_cast<Function>(dlsym(RTLD_NEXT, "dbus_bus_get_private"));
    if (library == nullptr) {
        dbus_set_error_const(error, DBUS_ERROR_FAILED, "libdbus's dbus_bus_get_private is missing");
        return nullptr;
    }
    return library(type, error);
}

// Every getenv of the process, the toolkit's libraries' included: the executable's own
// definition comes first. The bus variables read as the guard makes them (BusGuard.h).
extern "C" char* getenv(const char* name) noexcept {
    if (const char* value = platform::BusGuard::Read(name))
        return const_cast<char*>(value);
    return platform::EnvironmentValue(name);
}
