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
