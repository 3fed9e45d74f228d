#!/usr/bin/env python3
"""The system's keyboard layout, as systemd's localed gives it, on the bus mutter takes for
the system's: mutter-locale.py LAYOUT.

Without GNOME's shell, mutter's keymap is localed's X11Layout. Says "ready" once it owns
the name; runs until killed."""
import sys

from gi.repository import Gio, GLib

INTERFACE = Gio.DBusNodeInfo.new_for_xml("""<node>
  <interface name="org.freedesktop.locale1">
    <property name="X11Layout" type="s" access="read"/>
  </interface>
</node>""").interfaces[0]

bus = Gio.bus_get_sync(Gio.BusType.SESSION)
bus.register_object("/org/freedesktop/locale1", INTERFACE, None,
                    lambda *_: GLib.Variant("s", sys.argv[1]), None)
Gio.bus_own_name_on_connection(bus, "org.freedesktop.locale1", Gio.BusNameOwnerFlags.NONE,
                               lambda *_: print("ready", flush=True),
                               lambda *_: sys.exit("mutter-locale.py: the name is taken"))
GLib.MainLoop().run()
