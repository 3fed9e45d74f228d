#!/usr/bin/env bash
# Runs a command with one Wine session for all of it:
#   session.sh COMMAND [ARGS...]
# One virtual display with a window manager (openbox), and one Wine server kept up in
# $WINEPREFIX (made here when missing; without WINEPREFIX, a fresh one of the session's
# own) until the command ends. Wine keeps one desktop per server, on the display of the
# first program that starts it; here every program finds the server and its desktop
# already up on this display, so none can leave the desktop without one, and none waits
# for the last one's server or desktop to go.
# wine-run.sh and e2e.sh use this display and server when TALLYFOLD_WINE_SESSION names
# their prefix (TALLYFOLD_WINE_SESSION_DISPLAY is the display). Everything runs with the
# address layout fixed-layout.sh explains.
set -uo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/fixed-layout.sh"
wine_fixed_layout "${BASH_SOURCE[0]}" "$@"

for tool in Xvfb openbox xprop wine wineserver wineboot x86_64-w64-mingw32-gcc; do
    command -v "$tool" >/dev/null || { echo "session: $tool is missing (scripts/bootstrap installs it)" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tallyfold-wine-session.XXXXXX") || exit 1
export WINEPREFIX=${WINEPREFIX:-$work/wine}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
# Everything the session and its command make stays in it: a home and XDG directories of
# its own (wineboot's menu builder makes its folders there), a runtime directory, and a temp
# directory, where Debian's Wine keeps the server's socket and lock (TMPDIR/wine-XXXXXX, the
# name in the prefix's file "wineserver"). Every Wine program of the session must see this
# one to find the server: wine-run.sh takes it from TALLYFOLD_WINE_SESSION_TMPDIR. No session
# bus: with none named, libdbus would autolaunch one on the display, to outlive the session.
mkdir "$work/home" "$work/tmp" "$work/runtime" && chmod 700 "$work/runtime" || exit 1
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share \
    XDG_CACHE_HOME=$work/home/.cache XDG_STATE_HOME=$work/home/.local/state TMPDIR=$work/tmp \
    XDG_RUNTIME_DIR=$work/runtime TALLYFOLD_WINE_SESSION_TMPDIR=$work/tmp \
    DBUS_SESSION_BUS_ADDRESS=disabled:
xvfb_pid="" wm_pid="" keeper_pid="" server=no
cleanup() {
    # The keeper first: one still starting (on a busy CPU it may take seconds) would find
    # the server gone and start another, to keep it for ever.
    [ -n "$keeper_pid" ] && kill -KILL "$keeper_pid" 2>/dev/null && wait "$keeper_pid" 2>/dev/null
    # The server is this session's own: its prefix's server, started below. -k ends its
    # programs and asks it to go; -w waits until it has.
    if [ "$server" = yes ]; then
        wineserver -k 2>/dev/null
        wineserver -w 2>/dev/null
    fi
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

. "$(dirname "${BASH_SOURCE[0]}")/../support/display.sh"

# Room for the end-to-end scenarios' window at twice its size; -noreset keeps the
# resources they set.
start_xvfb "$work" || { echo "session: Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
# The end-to-end scenarios need one for the focus to follow a box as on Windows; the
# window tests become active at once under it (without one, Wine waits seconds for each).
# openbox reads no user configuration from the session's fresh home.
openbox >"$work/wm.log" 2>&1 &
wm_pid=$!
within 10 xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null || { echo "session: openbox did not start" >&2; exit 1; }

# A server that another run left in this prefix would own the desktop: refuse it.
mkdir -p "$WINEPREFIX"
if ! wineserver -p; then
    echo "session: cannot start a Wine server for $WINEPREFIX (is one running there?)" >&2
    exit 1
fi
server=yes
if [ ! -f "$WINEPREFIX/.tallyfold-ready" ]; then
    wineboot -i >"$work/wineboot.log" 2>&1 || { echo "session: wineboot failed: $(tail -n5 "$work/wineboot.log")" >&2; exit 1; }
    touch "$WINEPREFIX/.tallyfold-ready"
fi
# The desktop stays up between programs (each program would otherwise wait seconds for a
# new one, up to 20 under the window manager).
here=$(cd "$(dirname "$0")" && pwd)
x86_64-w64-mingw32-gcc -O2 -s -o "$work/desktop-keeper.exe" "$here/desktop-keeper.c" ||
    { echo "session: cannot build desktop-keeper.exe" >&2; exit 1; }
wine "$work/desktop-keeper.exe" >"$work/keeper.log" 2>&1 &
keeper_pid=$!

export TALLYFOLD_WINE_SESSION=$(realpath "$WINEPREFIX") TALLYFOLD_WINE_SESSION_DISPLAY=$DISPLAY
"$@"
