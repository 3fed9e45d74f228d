#!/usr/bin/env bash
# A Wine session (session.sh) leaves nothing behind: when it returns, no process it started
# is alive, not even a Wine program its command left running, and its home, temp directory
# and runtime directory hold nothing; its exit status is the command's.
#   session-test.sh
# Exit 0: passed, 1: failed, 77: a tool is missing (the test is skipped).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)

for tool in Xvfb openbox xprop wine wineserver wineboot x86_64-w64-mingw32-gcc; do
    if ! command -v "$tool" >/dev/null; then
        echo "windows.wine.session: skipped, $tool is missing (scripts/bootstrap installs it)"
        exit 77
    fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tallyfold-session-test.XXXXXX") || exit 1
marker=TALLYFOLD_SESSION_TEST=$work
# What a failed check left alive ends with the test.
cleanup() {
    local pid
    for pid in $(alive); do kill -KILL "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "windows.wine.session: FAILED: $*" >&2
    exit 1
}

# The processes that carry this test's marker in their environment, as all the session
# starts does (Wine's server and programs, the display, the window manager).
alive() {
    local dir
    for dir in /proc/[0-9]*; do
        [ "${dir#/proc/}" != "$$" ] && grep -qzxF "$marker" "$dir/environ" 2>/dev/null &&
            echo "${dir#/proc/}"
    done
}
describe() {
    local pid
    for pid in "$@"; do echo "  $pid: $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"; done
}

# A Windows program that waits for ever, left running by the session's command.
printf '#include <windows.h>\nint main(void) { Sleep(INFINITE); return 0; }\n' >"$work/forever.c"
x86_64-w64-mingw32-gcc -O2 -s -o "$work/forever.exe" "$work/forever.c" ||
    fail "cannot build forever.exe"

# COMMAND... in a session of a fresh home and temp directory, with no prefix given: the
# session makes its own. Checked at once when it returns.
check_session() {
    local name=$1 want=$2 status left
    shift 2
    rm -rf "$work/home" "$work/tmp" && mkdir "$work/home" "$work/tmp" || fail "cannot make $work/home"
    env -u WINEPREFIX -u TALLYFOLD_WINE_SESSION -u TALLYFOLD_WINE_SESSION_DISPLAY \
        -u TALLYFOLD_WINE_SESSION_TMPDIR -u DBUS_SESSION_BUS_ADDRESS -u XDG_RUNTIME_DIR \
        "$marker" HOME="$work/home" TMPDIR="$work/tmp" \
        bash "$here/session.sh" "$@" >"$work/out" 2>&1
    status=$?
    left=$(alive)
    [ -z "$left" ] || fail "$name: processes of the session alive after it returned:
$(describe $left)"
    [ "$status" -eq "$want" ] || fail "$name: the session ended with $status, not $want: $(tail -n5 "$work/out")"
    left=$(find "$work/home" "$work/tmp" -mindepth 1)
    [ -z "$left" ] || fail "$name: the session left these in its caller's home and temp directory:
$left"
    echo "windows.wine.session: $name: exit $status, no process, nothing in HOME or TMPDIR"
}

check_session "session.sh true" 0 true
# The program is still running when the command returns; the session ends it.
check_session "a Wine program left running" 3 bash -c '
    wine "$1" &
    for _ in $(seq 600); do grep -qsx forever.exe /proc/[0-9]*/comm && exit 3; sleep 0.1; done
    echo "forever.exe did not start" >&2
    exit 1' - "$work/forever.exe"
