#pragma once
// A D-Bus session or accessibility bus that takes a connection and never completes it holds
// up the toolkit for ever: Qt's screen-reader bridge, its platform themes and GTK's (under
// the gtk3 theme) wait for it with no time limit. Here the buses are asked as the program
// starts, each with a time limit (platform/core/Buses.h), beside the toolkit's own start,
// and the toolkit goes without those that stay silent. Linux only.
//
// The toolkit finds its buses in the environment: DBUS_SESSION_BUS_ADDRESS (libdbus, GLib's
// GDBus), AT_SPI_BUS_ADDRESS and NO_AT_BRIDGE (the bridges), each read just before the bus
// is first used. While the guard lives, a read of one of them waits for the answer it
// needs, and reads what the answer makes of it. The environment itself is never changed:
// setenv while another thread reads it is unsafe, and programs started later (the mail
// link's) get it as it was. Where the first reads come, read in Qt's source (qtbase):
// - 6.8.2, every theme: QGenericUnixServices::QGenericUnixServices
//   (src/gui/platform/unix/qgenericunixservices.cpp) asks the session bus for the portal's
//   version. QXcbIntegration::QXcbIntegration makes it first thing, before its display
//   connection; QWaylandIntegration::QWaylandIntegration (qtwayland) just after its
//   QWaylandDisplay has connected.
// - 6.4.2, no theme plugin, X11: the bridge, made at the first accessibility event
//   (QAccessible::isActive through QXcbIntegration::accessibility, from the form's first
//   QLabel::setText); DBusConnection::DBusConnection (src/gui/accessible/linux/
//   dbusconnection.cpp) reads AT_SPI_BUS_ADDRESS, then asks QDBusConnection::sessionBus().
//   qtwayland 6.4.2 was not read; there the e2e bus rows hold on sway, mutter and KWin.
// - 6.4.2, KDE: QKdeThemePrivate::QKdeThemePrivate's initDbus (qgenericunixthemes.cpp, the
//   settings listener's QDBusConnection::sessionBus()), made by init_platform
//   (qguiapplication.cpp) once the platform plugin has connected to the display.
// - 6.4.2 and 6.8.2, gtk3 (GNOME, XFCE): QGtk3Theme::QGtk3Theme's gtk_init, once GDK has
//   opened its display, starts GTK's bridge (atk_bridge_adaptor_init: NO_AT_BRIDGE, then
//   libatspi's AT_SPI_BUS_ADDRESS and session bus); on 6.8.2 QGnomeThemePrivate's initDbus
//   asks the session bus just before.
// - On X11 the bridge also connects to the bus the root window's AT_SPI_BUS names
//   (DBusConnection::getAddressFromXCB), once it is on the session bus, and without one
//   never: that bus is asked at the bridge's first read, on the toolkit's own display
//   connection, and handed to the bridge where there is no session bus.
// QtDBus opens its session bus with libdbus's dbus_bus_get_private (libQt6DBus of 6.4.2 and
// of 6.8.2 imports it; bound to the program's own, LD_DEBUG=bindings shows): the program
// defines it, and hands Qt the probe's connection in place of a second one. A slow bus is
// then waited for once, and the bus sees one connection of the program's (e2e bus rows).

#include "platform/core/Buses.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace platform {

// While it lives: the buses that do not answer within the time (the session bus, or the
// accessibility bus, or both) are not there for the toolkit, so it starts without them,
// the screen-reader bridge without its bus, and one line on standard error says so. Where
// the environment names no session bus and the user has none, the toolkit finds none
// either (it would start one, libdbus's autolaunch); the bridge then takes the bus the X11
// root window names, if that answers. Make it before any other thread starts; one at a time.
class BusGuard {
public:
    explicit BusGuard(std::chrono::milliseconds timeout);
    ~BusGuard();
    BusGuard(const BusGuard&) = delete;
    BusGuard& operator=(const BusGuard&) = delete;

    // Once the toolkit has made the form, before it shows: waits for what the toolkit has not
    // asked for yet, and writes the line.
    void Settle();
    // Whether the toolkit finds no session bus (none, absent or cut): false until it has
    // asked for it.
    bool WithoutSessionBus() const;
    // Whether the bridge is given its bus outright, and that bus answers: AT_SPI_BUS_ADDRESS,
    // or the root window's bus handed to it where there is no session bus. Once Settle has
    // returned.
    bool BridgeGivenItsBus() const;

    // What the toolkit reads for NAME while a guard lives: the guard's value, or nullptr
    // for the environment's own. Waits for the answer NAME depends on.
    static const char* Read(const char* name);
    // For the toolkit's first session bus connection of its own (libdbus's
    // dbus_bus_get_private, where Qt makes it): the probe's, already registered, where that
    // bus answered and is still the one the environment names; nullptr otherwise, and the
    // library makes one. So a bus that is slow to answer is waited for once.
    static DBusConnection* TakeSessionConnection();

private:
    void DecideSession();       // with mutex_ held
    void DecideAccessibility(); // with mutex_ held

    BusInquiry inquiry_;
    std::chrono::milliseconds timeout_;
    std::thread::id toolkitThread_ = std::this_thread::get_id();
    std::mutex mutex_;
    // Set once the value is there: read without the lock from then on.
    std::atomic<bool> sessionDecided_{false};
    std::atomic<bool> withoutSession_{false};
    std::atomic<bool> accessibilityDecided_{false};
    BusReport report_;
    // What the toolkit reads for DBUS_SESSION_BUS_ADDRESS, AT_SPI_BUS_ADDRESS and
    // NO_AT_BRIDGE; nullopt: the environment's own.
    std::optional<std::string> session_;
    std::optional<std::string> accessibility_;
    std::optional<std::string> noBridge_;
};

} // namespace platform
