# KWin, KDE's Wayland compositor, on a virtual output, with Qt's KDE theme reading a Breeze
# kdeglobals as under Plasma. As in KDE's own desktop tests, the scenario is KWin's session:
# e2e.sh runs again as `kwin_wayland --exit-with-session` under dbus-run-session, on the
# display KWin gives it, and KWin and its bus end with it. KWin has no virtual-keyboard
# protocol: keys come through its own fake-input protocol (kwin-keys.py), which it offers
# any client only when told to skip its permission checks. The keyboard goes where KWin
# gives it, which the program's log shows.
. "$here/desktops/wayland.sh"
desktop_tools+=(kwin_wayland dbus-run-session)
compositor=KWin
# Its layout is then xkb/symbols/digitrow, whose codes kwin-keys.py sends.
symbols_on_digit_row_here=yes
# Without a picture of the window its colours go unchecked here; the kde desktop checks them.
no_picture="KWin lets only the clients it trusts take a picture of the screen (its screenshot interface is restricted)"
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
    if [ -n "${E2E_KWIN_DISPLAY:-}" ]; then
        # In KWin's session.
        export WAYLAND_DISPLAY=$E2E_KWIN_DISPLAY
        compositor_log=$E2E_KWIN_LOG
        local layout=()
        [ "$symbols_on_digit_row" = no ] || layout=(digitrow)
        helper_start kwin-keys.py python3 "$here/kwin-keys.py" "${layout[@]}"
        log_protocol
        return
    fi
    # Debian gives kwin_wayland a file capability (to raise its own limits), and a
    # system whose bounding set lacks it refuses to run the file: a copy carries none.
    cp "$(command -v kwin_wayland)" "$work/kwin_wayland" || fail "cannot copy kwin_wayland"
    session_bus_config
    # KWin 6 takes an output's scale from its stored configuration and, for an output that
    # has none, from its physical size, which a virtual one lacks: 1, whatever --scale says.
    # The scale is stored as System Settings would store it (KWin 5 reads only --scale).
    printf '[{"name": "outputs", "data": [{"connectorName": "Virtual-0", "scale": %s}]},
 {"name": "setups", "data": [{"lidClosed": false, "outputs": [{"enabled": true,
  "outputIndex": 0, "position": {"x": 0, "y": 0}, "priority": 0}]}]}]\n' "$scale" \
        >"$XDG_CONFIG_HOME/kwinoutputconfig.json"
    if [ "$symbols_on_digit_row" = yes ]; then
        # KWin reads layouts from the user's own xkb directory too.
        cp -r "$here/xkb" "$XDG_CONFIG_HOME/" &&
            printf '%s\n' '[Layout]' 'LayoutList=digitrow' 'Use=true' >"$XDG_CONFIG_HOME/kxkbrc" ||
            fail "cannot give KWin its keymap"
    fi
    # The session: this test again, on KWin's display (by its path: the test's runtime
    # directory is its own), without what only KWin was told, its output on this one's
    # while KWin's goes to its log.
    local desktop_arg=kwin
    [ "$dark" = no ] || desktop_arg=kwin:dark
    {
        echo '#!/bin/bash'
        printf 'touch %q\n' "$work/session-started"
        echo 'unset KWIN_WAYLAND_NO_PERMISSION_CHECKS KWIN_COMPOSE'
        printf 'export E2E_KWIN_DISPLAY="$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" E2E_KWIN_LOG=%q\n' \
            "$work/kwin.log"
        printf 'exec bash %q %q %q %q' "$here/e2e.sh" "$exe" "$scenario" "$desktop_arg"
        [ -z "$picture_out" ] || printf ' %q' "$picture_out"
        echo ' >&8 2>&9 8>&- 9>&-'
    } >"$work/session" && chmod 755 "$work/session" || fail "cannot write KWin's session"
    # QPainter compositing: no OpenGL to emulate on the CPU.
    dbus-run-session --config-file="$work/session-bus.conf" -- \
        env KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 KWIN_COMPOSE=Q "$work/kwin_wayland" --virtual \
        --no-lockscreen --no-global-shortcuts --no-kactivities --width "${screen%x*}" \
        --height "${screen#*x}" --scale "$scale" --exit-with-session "$work/session" \
        8>&1 9>&2 >"$work/kwin.log" 2>&1
    local rc=$?
    [ -e "$work/session-started" ] || fail "kwin did not start: $(tail -n3 "$work/kwin.log")"
    exit "$rc"
}
desktop_stop() { helper_stop; }
desktop_rescale() { fail "KWin's output scale is set at its start"; }
