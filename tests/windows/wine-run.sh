#!/usr/bin/env bash
# Runs a Windows program under Wine for the build and the tests:
#   wine-run.sh PROGRAM.exe [ARGS...]
# Inside session.sh (TALLYFOLD_WINE_SESSION names $WINEPREFIX) the program joins that
# session's server on its display. Alone, it gets a virtual display of its own, set up
# before Wine starts and kept until this prefix's server has gone: the server's desktop
# is on the display of the program that started it, and every program that joins it
# later needs that display, Qt's listing of its tests included. The Wine prefix
# ($WINEPREFIX, made once; else one of this run's own) keeps its server's socket and lock
# below it (.tmp), where every run on it finds them; alone, Wine has a home of this run's
# own too, and nothing of it outlives the run.
set -uo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/fixed-layout.sh"
wine_fixed_layout "${BASH_SOURCE[0]}" "$@"

own_prefix=no
if [ -z "${WINEPREFIX:-}" ]; then
    own_prefix=yes
    # Made below, in the run's own directory.
    WINEPREFIX=/nonexistent
fi
export WINEPREFIX
# Wine takes the Windows user's locale from the Unix one: the tests', not the machine's.
export LC_ALL=C.UTF-8
export WINEDEBUG=${WINEDEBUG:--all}
# Wine's own errors stay on unless WINEDEBUG says otherwise of them: they are all a run
# that ends before the program's first line leaves behind. The err class alone is quiet
# and cheap (the fixme class is neither).
case $WINEDEBUG in
*err[+-]*) ;;
*) WINEDEBUG=$WINEDEBUG,err+all ;;
esac
# Qt's Direct3D imports bring in wined3d, and with it Mesa, whose shader cache would go to the
# user's cache directory from a thread at nice 19 that the unix exit() joins. On a starved
# CPU that exit can outlast the half second Wine's server waits before it SIGKILLs a process
# whose last thread has ended (server/process.c), and the run's status is lost.
export MESA_SHADER_CACHE_DISABLE=true
# Wine would offer to install Mono and Gecko; the programs need neither.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

# report_failure STATUS START PROGRAM [ARGS...]: one line on stderr for a run that failed:
# its exit code or signal, how long it took, and the prefix's server socket if there is one
# (server-DEV-INODE under /run/user/UID/wine, under the temp dir named in the prefix's
# file "wineserver" as Debian's Wine does, or under /tmp/.wine-UID).
report_failure() {
    local status=$1 start=$2 how elapsed server dir socket="no server socket"
    shift 2
    # The shell shows a signal N as 128+N, as it would an exit code of that value.
    if [ "$status" -gt 128 ] && kill -l "$status" >/dev/null 2>&1; then
        how="status $status (signal SIG$(kill -l "$status"), or that exit code)"
    else
        how="exit code $status"
    fi
    elapsed=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.3f", b - a }')
    server=$(stat -L -c '%d %i' "$WINEPREFIX" 2>/dev/null | awk '{ printf "server-%x-%x", $1, $2 }')
    for dir in "/run/user/$(id -u)/wine" "${TMPDIR:-/tmp}/$(cat "$WINEPREFIX/wineserver" 2>/dev/null)" \
        "/tmp/.wine-$(id -u)"; do
        if [ -S "$dir/$server/socket" ]; then
            socket="server socket $dir/$server/socket"
            break
        fi
    done
    echo "wine-run: wine $* ended with $how after $elapsed s (WINEDEBUG=$WINEDEBUG;" \
        "$socket; load $(cut -d' ' -f1-3 /proc/loadavg))" >&2
}

# run_wine [ARGS...]: wine ARGS, and report_failure when it fails.
run_wine() {
    local start=$EPOCHREALTIME status
    wine "$@"
    status=$?
    [ "$status" -eq 0 ] || report_failure "$status" "$start" "$@"
    return "$status"
}

if [ -n "${TALLYFOLD_WINE_SESSION:-}" ] && [ "$TALLYFOLD_WINE_SESSION" = "$(realpath -m "$WINEPREFIX")" ]; then
    # The session's temp directory holds its server's socket, whatever the caller's is.
    DISPLAY=$TALLYFOLD_WINE_SESSION_DISPLAY TMPDIR=${TALLYFOLD_WINE_SESSION_TMPDIR:-${TMPDIR:-/tmp}} \
        run_wine "$@"
    status=$?
    # Not exec'd, for the report: a run that a signal ended ends by that signal here too,
    # so ctest reads what it read of wine itself.
    if [ "$status" -gt 128 ] && signal=$(kill -l "$status" 2>/dev/null); then
        trap - "$signal"
        kill -s "$signal" $$
    fi
    exit "$status"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tallyfold-wine-run.XXXXXX") || exit 1
[ "$own_prefix" = no ] || WINEPREFIX=$work/wine
mkdir -p "$work/home" "$WINEPREFIX/.tmp" || exit 1
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share \
    XDG_CACHE_HOME=$work/home/.cache XDG_STATE_HOME=$work/home/.local/state \
    TMPDIR=$WINEPREFIX/.tmp DBUS_SESSION_BUS_ADDRESS=disabled:
xvfb_pid=""
cleanup() {
    if [ -n "$xvfb_pid" ]; then
        # The server goes once its last program has, this run's or another's on the prefix;
        # a prefix of this run's own has only this run's.
        [ "$own_prefix" = no ] || wineserver -k 2>/dev/null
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
run_wine "$@"
