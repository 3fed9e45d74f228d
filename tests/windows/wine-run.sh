#!/usr/bin/env bash
# Runs a Windows program under Wine for the build and the tests:
#   wine-run.sh PROGRAM.exe [ARGS...]
# The Wine prefix ($WINEPREFIX, else one under the build tree's temp dir) is made once.
# With TALLYFOLD_WINE_DISPLAY=own the program gets a virtual display of its own for the
# run (Wine hands no QT_* variable to the program, so it is named here).
set -uo pipefail

: "${WINEPREFIX:=${TMPDIR:-/tmp}/tallyfold-wine-$(id -u)}"
export WINEPREFIX
export WINEDEBUG=${WINEDEBUG:--all}
# Wine would offer to install Mono and Gecko; the programs need neither.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

if [ ! -f "$WINEPREFIX/.tallyfold-ready" ]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    (
        flock 9
        if [ ! -f "$WINEPREFIX/.tallyfold-ready" ]; then
            env -u DISPLAY wineboot -i >/dev/null 2>&1 && wineserver -w && touch "$WINEPREFIX/.tallyfold-ready"
        fi
    ) 9>"$WINEPREFIX.lock"
    [ -f "$WINEPREFIX/.tallyfold-ready" ] || { echo "wine-run: cannot set up $WINEPREFIX" >&2; exit 1; }
fi

if [ "${TALLYFOLD_WINE_DISPLAY:-}" != own ]; then
    exec env -u DISPLAY wine "$@"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tallyfold-wine-run.XXXXXX") || exit 1
xvfb_pid=""
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 200); do
    [ -s "$work/display" ] && break
    sleep 0.05
done
[ -s "$work/display" ] || { echo "wine-run: Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
DISPLAY=":$(head -n1 "$work/display")" wine "$@"
