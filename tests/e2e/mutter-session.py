#!/usr/bin/env python3
"""The keyboard of a headless mutter, through its remote-desktop interface on the session
bus: mutter-session.py SCALE.

Sets the monitor's scale, starts a remote-desktop session (mutter then gives its seat a
keyboard) and says "ready". Then reads commands, one a line, and answers each with "ok"
once mutter has taken it, or with what went wrong:
  keys NAME...   keys by their X keysym names, with modifiers as in shift+Tab
  text TEXT      the characters of TEXT, each by its keysym
  scale SCALE    the monitor's scale
The session lasts as long as this program: mutter ends it when its caller leaves the bus."""
import sys

from gi.repository import Gio, GLib

bus = Gio.bus_get_sync(Gio.BusType.SESSION)


def call(name, path, interface, method, args=None, reply=None):
    return bus.call_sync(name, path, interface, method, args,
                         GLib.VariantType(reply) if reply else None,
                         Gio.DBusCallFlags.NONE, -1, None)


def set_scale(scale):
    config = ("org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig",
              "org.gnome.Mutter.DisplayConfig")
    serial, monitors, _, _ = call(*config, "GetCurrentState", None,
                                  "(ua((ssss)a(siiddada{sv})a{sv})a(iiduba(ssss)a{sv})a{sv})")
    (connector, _, _, _), modes, _ = monitors[0]
    mode = next(m[0] for m in modes if m[6].get("is-current"))
    call(*config, "ApplyMonitorsConfig",
         GLib.Variant("(uua(iiduba(ssa{sv}))a{sv})",
                      (serial, 1, [(0, 0, scale, 0, True, [(connector, mode, {})])], {})))


# The X keysyms of the keys the scenarios press; characters go by their code point.
KEYSYMS = {
    "BackSpace": 0xff08, "Tab": 0xff09, "Return": 0xff0d, "Escape": 0xff1b,
    "Home": 0xff50, "Left": 0xff51, "Up": 0xff52, "Right": 0xff53, "Down": 0xff54,
    "Prior": 0xff55, "Next": 0xff56, "End": 0xff57, "space": 0x20, "minus": 0x2d,
    "period": 0x2e, "shift": 0xffe1, "ctrl": 0xffe3, "alt": 0xffe9,
}


def keysym(name):
    if name in KEYSYMS:
        return KEYSYMS[name]
    if len(name) == 1:
        return ord(name) if ord(name) < 0x100 else 0x1000000 + ord(name)
    raise ValueError("no keysym for " + name)


remote = ("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop",
          "org.gnome.Mutter.RemoteDesktop")
session_interface = "org.gnome.Mutter.RemoteDesktop.Session"


def press(session, sym, down):
    call(remote[0], session, session_interface, "NotifyKeyboardKeysym",
         GLib.Variant("(ub)", (sym, down)))


def tap(session, combination):
    *mods, key = combination.split("+")
    held = [keysym(m) for m in mods]
    for sym in held:
        press(session, sym, True)
    press(session, keysym(key), True)
    press(session, keysym(key), False)
    for sym in reversed(held):
        press(session, sym, False)


def main():
    scale = float(sys.argv[1])
    if scale != 1:
        set_scale(scale)
    session = call(*remote, "CreateSession", None, "(o)")[0]
    call(remote[0], session, session_interface, "Start")
    # mutter's seat gains the keyboard with its first key, which a client would miss.
    tap(session, "shift")
    print("ready", flush=True)
    for line in sys.stdin:
        command, _, rest = line.rstrip("\n").partition(" ")
        try:
            if command == "keys":
                for combination in rest.split():
                    tap(session, combination)
            elif command == "text":
                for character in rest:
                    tap(session, character)
            elif command == "scale":
                set_scale(float(rest))
            else:
                raise ValueError("unknown command " + command)
            print("ok", flush=True)
        except (GLib.Error, ValueError, StopIteration) as e:
            print("failed: " + str(e).replace("\n", " "), flush=True)


main()
