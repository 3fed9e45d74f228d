# mutter, GNOME's own Wayland compositor, headless on a virtual monitor, under a session
# bus of its own that only it and the keyboard use. It refuses the virtual-keyboard
# protocol: keys come through its remote-desktop interface on that bus (mutter-session.py),
# and the keyboard goes where mutter gives it, which the program's log shows.
. "$here/desktops/wayland.sh"
desktop_tools+=(mutter dbus-daemon)
compositor=mutter
mutter_pid=""
locale_pid=""
# Its keymap is then xkb/symbols/digitrow, where NotifyKeyboardKeysym finds '-' and '.'.
symbols_on_digit_row_here=yes
desktop_environment() {
    need_wayland_plugin
    # Qt on GNOME: GTK's platform theme, as the desktop's name asks for it; the plugin
    # load it logs shows it did.
    export XDG_CURRENT_DESKTOP=GNOME QT_LOGGING_RULES=qt.core.library.debug=true
    [ "$dark" = no ] || export GTK_THEME=Adwaita:dark
    need_qt_plugin platformthemes/libqgtk3.so qt6-gtk-platformtheme
    gi_python=""
    local python
    for python in python3 /usr/bin/python3; do
        if "$python" -c 'from gi.repository import Gio' 2>/dev/null; then
            gi_python=$python
            break
        fi
    done
    [ -n "$gi_python" ] || skip "Python's GObject bindings are missing (scripts/bootstrap installs python3-gi)"
}

theme_taken() {
    grep -q 'platformthemes/libqgtk3\.so" loaded library' "$work/app.log" ||
        fail "GTK's platform theme was not loaded"
}

desktop_start() {
    session_bus
    local mutter_bus=$session_bus_address
    # mutter's settings are its defaults: no key repeat, so that a key held by a slow
    # machine is not typed twice.
    mkdir -p "$XDG_CONFIG_HOME/glib-2.0/settings"
    printf '%s\n' '[org/gnome/desktop/peripherals/keyboard]' 'repeat=false' \
        >"$XDG_CONFIG_HOME/glib-2.0/settings/keyfile"
    # The keyboard's layout, on the bus mutter is told is the system's: US, or where the
    # scenario asks for it xkb/symbols/digitrow, which mutter finds in the user's own xkb
    # directory.
    local layout=us
    if [ "$symbols_on_digit_row" = yes ]; then
        cp -r "$here/xkb" "$XDG_CONFIG_HOME/" || fail "cannot give mutter its keymap"
        layout=digitrow
    fi
    DBUS_SESSION_BUS_ADDRESS=$mutter_bus "$gi_python" "$here/mutter-locale.py" "$layout" \
        >"$work/locale.log" 2>&1 &
    locale_pid=$!
    within 60 grep -qx ready "$work/locale.log" || fail "mutter-locale.py: $(tail -n3 "$work/locale.log")"
    local monitor=$screen
    # mutter scales by 2 only where the screen stays at least 800x480 in its own pixels.
    [ "$scale" = 1 ] || monitor=1600x1200
    DBUS_SESSION_BUS_ADDRESS=$mutter_bus DBUS_SYSTEM_BUS_ADDRESS=$mutter_bus GSETTINGS_BACKEND=keyfile \
        mutter --headless --wayland --no-x11 --wayland-display=wayland-0 \
        --virtual-monitor "$monitor" >"$work/mutter.log" 2>&1 &
    mutter_pid=$!
    compositor_log=$work/mutter.log
    export WAYLAND_DISPLAY=wayland-0
    within 60 test -S "$work/runtime/wayland-0" || fail "mutter did not start: $(tail -n3 "$work/mutter.log")"
    # The keyboard comes before the program: a seat that gains one later loses the first key.
    helper_start mutter-session.py env DBUS_SESSION_BUS_ADDRESS="$mutter_bus" \
        "$gi_python" "$here/mutter-session.py" "$scale"
    log_protocol
}
desktop_stop() {
    helper_stop
    end_process "$mutter_pid"
    end_process "$locale_pid"
    end_process "$session_bus_pid"
    mutter_pid="" locale_pid="" session_bus_pid=""
}
desktop_rescale() { say scale "$1"; }

no_picture="mutter gives a client no picture of the screen (no screencopy protocol; its screen cast needs PipeWire)"
