# KWin, KDE's Wayland compositor, on a virtual output, with Qt's KDE theme reading a Breeze
# kdeglobals as under Plasma. It has no virtual-keyboard protocol: keys come through its
# own fake-input protocol (kwin-keys.py), which it offers any client only when told to
# skip its permission checks. The keyboard goes where KWin gives it, which the program's
# log shows.
. "$here/desktops/wayland.sh"
desktop_tools+=(kwin_wayland dbus-daemon)
kwin_pid=""
kwin_bus_pid=""
keys_pid=""
# Its layout is then xkb/symbols/digitrow, whose codes kwin-keys.py sends.
symbols_on_digit_row_here=yes
# Without a picture of the window its colours go unchecked here; the kde desktop checks them.
desktop_environment() {
    need_wayland_plugin
    export XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5
    # Under Plasma KWin draws the frame (Breeze) and Qt none. KWin 6 without a decoration
    # plugin, as Debian 13's kwin-wayland comes, asks Qt to draw its own, which Qt 6.8 then
    # half does: its size says a frame it never draws. Qt draws none here, as under Plasma.
    export QT_WAYLAND_DISABLE_WINDOWDECORATION=1
    local colours=breeze
    [ "$dark" = no ] || colours=breeze-dark
    cp "$here/kde/$colours.kdeglobals" "$XDG_CONFIG_HOME/kdeglobals" || fail "no kdeglobals"
}

desktop_start() {
    # Debian gives kwin_wayland a file capability (to raise its own limits), and a
    # system whose bounding set lacks it refuses to run the file: a copy carries none.
    cp "$(command -v kwin_wayland)" "$work/kwin_wayland" || fail "cannot copy kwin_wayland"
    sed "s|@DIR@|$work|" "$here/session-bus.conf" >"$work/session-bus.conf"
    dbus-daemon --config-file="$work/session-bus.conf" --nofork --print-address=3 \
        3>"$work/bus.address" 2>"$work/bus.log" &
    kwin_bus_pid=$!
    within 60 test -s "$work/bus.address" || fail "the session bus did not start: $(cat "$work/bus.log")"
    # KWin 6 takes an output's scale from its stored configuration and, for an output that
    # has none, from its physical size, which a virtual one lacks: 1, whatever --scale says.
    # The scale is stored as System Settings would store it (KWin 5 reads only --scale).
    printf '[{"name": "outputs", "data": [{"connectorName": "Virtual-0", "scale": %s}]},
 {"name": "setups", "data": [{"lidClosed": false, "outputs": [{"enabled": true,
  "outputIndex": 0, "position": {"x": 0, "y": 0}, "priority": 0}]}]}]\n' "$scale" \
        >"$XDG_CONFIG_HOME/kwinoutputconfig.json"
    # QPainter compositing: no OpenGL to emulate on the CPU.
    DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus.address") KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 \
        KWIN_COMPOSE=Q "$work/kwin_wayland" --virtual --no-lockscreen --no-global-shortcuts \
        --no-kactivities --socket wayland-0 --width "${screen%x*}" --height "${screen#*x}" \
        --scale "$scale" >"$work/kwin.log" 2>&1 &
    kwin_pid=$!
    export WAYLAND_DISPLAY=wayland-0
    local layout=()
    if [ "$symbols_on_digit_row" = yes ]; then
        # KWin reads layouts from the user's own xkb directory too.
        cp -r "$here/xkb" "$XDG_CONFIG_HOME/" &&
            printf '%s\n' '[Layout]' 'LayoutList=digitrow' 'Use=true' >"$XDG_CONFIG_HOME/kxkbrc" ||
            fail "cannot give KWin its keymap"
        layout=(digitrow)
    fi
    coproc kwin_keys { exec python3 "$here/kwin-keys.py" "${layout[@]}" 2>&1; }
    keys_pid=$kwin_keys_PID
    keys_in=${kwin_keys[1]} keys_out=${kwin_keys[0]}
    local reply
    read -r -t 60 reply <&"$keys_out" || fail "kwin did not start: $(tail -n3 "$work/kwin.log")"
    [ "$reply" = ready ] || fail "kwin's fake input: $reply"
    log_protocol
}
desktop_stop() {
    [ -z "$keys_pid" ] || { kill "$keys_pid" 2>/dev/null && wait "$keys_pid" 2>/dev/null; }
    [ -z "$kwin_pid" ] || { kill "$kwin_pid" 2>/dev/null && wait "$kwin_pid" 2>/dev/null; }
    [ -z "$kwin_bus_pid" ] || { kill "$kwin_bus_pid" 2>/dev/null && wait "$kwin_bus_pid" 2>/dev/null; }
    keys_pid="" kwin_pid="" kwin_bus_pid=""
}
kwin_say() { # COMMAND...: one line to kwin-keys.py, which answers "ok" once KWin took it
    local reply
    echo "$*" >&"$keys_in" || fail "kwin-keys.py is gone"
    read -r -t 60 reply <&"$keys_out" || fail "kwin-keys.py did not answer $1"
    [ "$reply" = ok ] || fail "kwin-keys.py: $reply"
}
desktop_rescale() { fail "KWin's output scale is set at its start"; }

window_ids() { wlog windows "$1"; }
# KWin gives a new window the keyboard, and its parent again when a box goes.
give_focus() { within 60 has_keyboard "$1"; }
keys() { kwin_say keys "$@"; }
type_text() { kwin_say text "$1"; }

take_picture() { return 1; }
no_picture="KWin lets only the clients it trusts take a picture of the screen (its screenshot interface is restricted)"

desktop_evidence() {
    wayland_evidence
    echo "--- KWin's log:"
    tail -n 20 "$work/kwin.log"
}
