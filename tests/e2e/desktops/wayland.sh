# What the Wayland desktops share: the program's protocol log (WAYLAND_DEBUG) says which
# windows it has, their titles, app ids and parents, the scale it draws them at and which
# one holds the keyboard (wayland-log.py); the compositor's own view comes from the driver.
# Window ids are the program's xdg_toplevel objects, each with the log line that made it.
desktop_tools=(python3)
desktop_x11=no
run_as=()

need_wayland_plugin() {
    need_qt_plugin platforms/libqwayland-generic.so qt6-wayland
    qt_version=$(qtpaths6 --qt-version 2>/dev/null || qtpaths --qt-version 2>/dev/null) ||
        skip "qtpaths6 is missing, which tells Qt's version (scripts/bootstrap installs qt6-base-dev-tools)"
    export QT_QPA_PLATFORM=wayland
    # Qt's client reads the shell integration and the cursor theme from here.
    unset DISPLAY WAYLAND_DISPLAY
}

wlog() { python3 "$here/wayland-log.py" "$1" "$work/app.log" "${@:2}"; }

# As root, the compositor (where it must), the program and the tools that talk to them run
# as nobody, who is given the runtime directory, a home and the base.
become_nobody() {
    command -v setpriv >/dev/null || skip "setpriv is missing (util-linux)"
    run_as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    chmod 711 "$work"
    chown 65534:65534 "$work/runtime" "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$base"
    "${run_as[@]}" test -w "$base" || skip "uid 65534 cannot reach $work"
    if ! "${run_as[@]}" test -x "$exe"; then
        # A build tree inside root's home: the program, linked on its own, is copied,
        # and so are the sanitizers' suppressions.
        mkdir "$work/bin" && cp "$exe" "$work/bin/" || fail "cannot copy the program"
        exe="$work/bin/$(basename "$exe")"
        local supp
        supp=$(sed -n 's/^\(.*:\)\{0,1\}suppressions=\([^:]*\).*/\2/p' <<<"${LSAN_OPTIONS:-}")
        if [ -n "$supp" ] && ! "${run_as[@]}" test -r "$supp"; then
            cp "$supp" "$work/lsan.supp" || fail "cannot copy $supp"
            export LSAN_OPTIONS=${LSAN_OPTIONS/suppressions=$supp/suppressions=$work/lsan.supp}
        fi
    fi
}

# The program's protocol log says what it told the compositor; call once run_as is known.
log_protocol() { launch_prefix=("${run_as[@]}" env WAYLAND_DEBUG=1); }

# PID: ends a process this desktop started, if it did.
end_process() { [ -z "$1" ] || { kill "$1" 2>/dev/null && wait "$1" 2>/dev/null; }; }

# A session bus of the compositor's own, with no services to start: nothing of the
# machine's comes up on it. Its configuration is $work/session-bus.conf; session_bus starts
# a dbus-daemon on it, whose address is then in session_bus_address.
session_bus_config() {
    sed "s|@DIR@|$work|" "$here/session-bus.conf" >"$work/session-bus.conf" ||
        fail "cannot write the session bus's configuration"
}
session_bus_pid=""
session_bus() {
    session_bus_config
    dbus-daemon --config-file="$work/session-bus.conf" --nofork --print-address=3 \
        3>"$work/bus.address" 2>"$work/bus.log" &
    session_bus_pid=$!
    within 60 test -s "$work/bus.address" || fail "the session bus did not start: $(cat "$work/bus.log")"
    session_bus_address=$(head -n1 "$work/bus.address")
}

# The helper that speaks to the compositor for the test (its keys, its scale), one line each
# way: it says "ready" once it can, then answers each command with "ok" once the compositor
# took it, or with what went wrong. helper_start NAME COMMAND... starts it and waits.
helper_pid=""
helper_start() {
    helper_name=$1
    shift
    coproc helper { exec "$@" 2>&1; }
    helper_pid=$helper_PID
    helper_in=${helper[1]} helper_out=${helper[0]}
    local reply
    read -r -t 60 reply <&"$helper_out" || fail "$helper_name did not answer"
    [ "$reply" = ready ] || fail "$helper_name: $reply"
}
# What follows the "ok" is in helper_said.
say() { # COMMAND...: one line to the helper, and its "ok"
    local reply
    echo "$*" >&"$helper_in" || fail "$helper_name is gone"
    read -r -t 60 reply <&"$helper_out" || fail "$helper_name did not answer $1"
    [ "${reply%% *}" = ok ] || fail "$helper_name: $reply"
    helper_said=${reply#ok}
    helper_said=${helper_said# }
}
helper_stop() {
    end_process "$helper_pid"
    helper_pid=""
}
# Where the helper is the keyboard.
keys() { say keys "$@"; }
type_text() { say text "$1"; }

window_ids() { wlog windows "$1"; }
# A compositor that gives a new window the keyboard, and its parent again when a box goes.
give_focus() { within 60 has_keyboard "$1"; }
window_parent() { wlog parent "$1"; }
window_identity() { wlog app_id "$1"; }
# The size the window holds itself to (its minimum and maximum, less the frame Qt draws
# where the compositor draws none), in device pixels at the scale it draws at, once its
# last picture is drawn at that scale.
window_size() { wlog size "$1"; }
# No modal hint in the protocols Qt's client speaks (6.4's and 6.8's), and a Wayland client does not
# place its windows.
window_modal() { return 2; }
window_place() { :; }

# The keyboard goes where the compositor gives it; a key sent before the program has it
# on that window would be lost.
has_keyboard() { [ "$(wlog focused)" = "$1" ]; }

# On Wayland no window may go while the compositor has still to answer a frame it drew:
# Qt 6.4.2's client then may free that answer twice and abort (platform/widgets/Workarounds.h).
# Qt 6.5 and later free it once: there windows often go with a frame unanswered and the
# program ends with 0 all the same, which ends_with_zero checks; the count is only said.
program_ended() {
    local outstanding
    outstanding=$(wlog unanswered) || fail "cannot read the protocol log"
    case "$qt_version" in
    6.[0-4].*) ;;
    *)
        [ -z "$outstanding" ] || not_here "that no window went with a frame unanswered" \
            "($(grep -c . <<<"$outstanding") did): Qt $qt_version frees a late answer once"
        return
        ;;
    esac
    if [ -n "$outstanding" ]; then
        protocol_tail >&2
        fail "$outstanding"
    fi
}
protocol_tail() {
    echo "--- the protocol log's end:"
    grep "^\[[ 0-9.]*\] " "$work/app.log" | tail -n 40
}
wayland_evidence() {
    echo "--- the program's windows, from its protocol log:"
    wlog summary
    echo "--- the keyboard's last events:"
    grep -E '^\[[ 0-9.]*\] (wl_keyboard@|( -> )?xdg_activation)' "$work/app.log" | tail -n 40
    # A window that waits redraws its caret twice a second: those lines would fill the rest.
    echo "--- the protocol log's end, less the redraws:"
    grep "^\[[ 0-9.]*\] " "$work/app.log" |
        grep -vE '\.(frame|attach|damage|damage_buffer|commit|release|done|delete_id)\(' | tail -n 100
}
# A wait that ran out: what the program and the compositor say; compositor_evidence for
# more of the compositor's own view.
compositor=""     # its name
compositor_log="" # its log, once it runs
compositor_evidence() { :; }
desktop_evidence() {
    wayland_evidence
    compositor_evidence
    echo "--- $compositor's log:"
    tail -n 20 "$compositor_log"
}
# Where the compositor gives a client no picture of the screen (no_picture says why).
take_picture() { return 1; }
