#!/usr/bin/env bash
# Runs a Windows program under Wine for the build and the tests:
#   wine-run.sh PROGRAM.exe [ARGS...]
# Inside session.sh (TALLYFOLD_WINE_SESSION names $WINEPREFIX) the program joins that
# session's server on its display. Alone, it gets a virtual display of its own, set up
# before Wine starts and kept until this prefix's server has gone: the server's desktop
# is on the display of the program that started it, and every program that joins it
# later needs that display, Qt's listing of its tests included. The Wine prefix
# ($WINEPREFIX, else one under the temp dir) is made once.
set -uo pipefail

: "${WINEPREFIX:=${TMPDIR:-/tmp}/tallyfold-wine-$(id -u)}"
export WINEPREFIX
export WINEDEBUG=${WINEDEBUG:--all}
# Wine would offer to install Mono and Gecko; the programs need neither.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

if [ -n "${TALLYFOLD_WINE_SESSION:-}" ] && [ "$TALLYFOLD_WINE_SESSION" = "$(realpath -m "$WINEPREFIX")" ]; then
    DISPLAY=$TALLYFOLD_WINE_SESSION_DISPLAY exec wine "$@"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tallyfold-wine-run.XXXXXX") || exit 1
xvfb_pid=""
cleanup() {
    if [ -n "$xvfb_pid" ]; then
        wineserver -w 2>/dev/null
        kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT
. "$(dirname "${BASH_SOURCE[0]}")/../support/display.sh"
start_xvfb "$work" 1024x768 ||
    { echo "wine-run: Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }

if [ ! -f "$WINEPREFIX/.tallyfold-ready" ]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    (
        flock 9
        if [ ! -f "$WINEPREFIX/.tallyfold-ready" ]; then
            wineboot -i >/dev/null 2>&1 && touch "$WINEPREFIX/.tallyfold-ready"
        fi
    ) 9>"$WINEPREFIX.lock"
    [ -f "$WINEPREFIX/.tallyfold-ready" ] || { echo "wine-run: cannot set up $WINEPREFIX" >&2; exit 1; }
fi
wine "$@"
