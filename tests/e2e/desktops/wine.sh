# tallyfold.exe under Wine on an X server, with a window manager (openbox) so that focus
# moves to a box when it opens as on Windows. Inside tests/windows/session.sh the session's
# display, window manager and Wine server are the scenario's, since Wine's desktop is there.
. "$here/desktops/x11.sh"
desktop_tools+=(wine openbox)
desktop_environment() {
    [ "$dark" = no ] || fail "under Wine there is no dark palette"
}
session=no
wm_pid=""
desktop_start() {
    if [ -n "${WINEPREFIX:-}" ] && [ "${TALLYFOLD_WINE_SESSION:-}" = "$(realpath -m "$WINEPREFIX")" ]; then
        session=yes
        export DISPLAY=$TALLYFOLD_WINE_SESSION_DISPLAY
    else
        start_xvfb "$work" "$screen" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    fi
    echo "Xft.dpi: 96" | xrdb -merge || fail "cannot set Xft.dpi"
    # As in tests/windows/wine-run.sh: Mesa's shader cache thread, which the unix exit waits
    # for, runs at nice 19, and Wine's server kills a process whose exit takes half a second.
    export MESA_SHADER_CACHE_DISABLE=true
    # Wine gives a key its virtual-key code by the symbols it bears.
    [ "$symbols_on_digit_row" = no ] || symbols_to_digit_row
    [ "$session" = no ] || return 0
    export WINEPREFIX=${WINEPREFIX:-$work/wine} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
    # Debian's Wine keeps the server's socket and lock in the temp directory: below the
    # prefix, as tests/windows/wine-run.sh keeps them, so that nothing stays in the caller's.
    mkdir -p "$WINEPREFIX/.tmp" && export TMPDIR=$WINEPREFIX/.tmp
    # openbox reads no user configuration from the test's fresh home.
    HOME="$work" XDG_CONFIG_HOME="$work" openbox >"$work/wm.log" 2>&1 &
    wm_pid=$!
    within 60 xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null || fail "openbox did not start"
}
desktop_stop() {
    # The session's display serves the scenarios after this one.
    [ "$session" = no ] || digit_row_back
    [ -z "$wm_pid" ] || { kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null; }
    # A Wine server started on this display keeps its desktop there until it goes.
    [ -z "$xvfb_pid" ] || [ -z "${WINEPREFIX:-}" ] || wineserver -w 2>/dev/null
    [ -z "$xvfb_pid" ] || { kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null; }
    wm_pid="" xvfb_pid=""
}
give_focus() { xdotool windowactivate --sync "$1"; }
# The base directory as a Windows user names it: Wine's Z: drive is the root.
launch_prefix=(wine)
program_args() {
    local arg
    for arg in "$@"; do printf '%s\0' "Z:${arg//\//\\}"; done
}
