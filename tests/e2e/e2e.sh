#!/usr/bin/env bash
# Runs the built program like a person would, on its own virtual display, and checks
# what it leaves in a fresh base directory.
#   e2e.sh PROGRAM typical|existing|escape|readonly|nodisplay
# Exit 0: passed, 1: failed, 77: a tool is missing (the test is skipped).
set -uo pipefail

exe=${1:?program}
scenario=${2:?scenario}

fail() {
    echo "e2e $scenario: FAILED: $*" >&2
    if [ -s "${work:-}/app.log" ]; then
        echo "--- program output:" >&2
        cat "$work/app.log" >&2
    fi
    exit 1
}

# Waits up to $1 seconds for the command after it to succeed.
within() {
    local seconds=$1
    shift
    local tries=$((seconds * 20))
    while ! "$@" 2>/dev/null; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.05
    done
}

work=$(mktemp -d "${TMPDIR:-/tmp}/tallyfold-e2e.XXXXXX") || exit 1
base="$work/base"
mkdir "$base" "$work/runtime" && chmod 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
# The test's display has no session bus; keep the program off the developer's one.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

xvfb_pid=""
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

if [ "$scenario" = nodisplay ]; then
    env -u DISPLAY "$exe" "$base" >"$work/app.log" 2>&1
    rc=$?
    [ "$rc" -ne 0 ] || fail "started without a display and exited with 0"
    [ "$rc" -lt 128 ] || fail "died by signal $((rc - 128)) instead of exiting"
    [ "$(wc -l <"$work/app.log")" -eq 1 ] || fail "expected one line on stderr"
    grep -q "needs a graphical display" "$work/app.log" || fail "no clear message"
    echo "e2e $scenario: passed"
    exit 0
fi

for tool in Xvfb xdotool; do
    if ! command -v "$tool" >/dev/null; then
        echo "e2e $scenario: skipped, $tool is missing (scripts/bootstrap installs it)"
        exit 77
    fi
done

# readonly: the base is a read-only bind mount, which binds root too, in a mount namespace
# of the program's own (a user namespace as well when not root), so the host never sees it.
launch=("$exe" "$base")
if [ "$scenario" = readonly ]; then
    private=(unshare -m)
    [ "$(id -u)" -eq 0 ] || private=(unshare -rm)
    ro_base='mount --bind "$1" "$1" && mount -o remount,bind,ro "$1"'
    if ! "${private[@]}" sh -c "$ro_base" sh "$base" 2>"$work/mount.log"; then
        echo "e2e $scenario: skipped, cannot mount read-only here: $(head -n1 "$work/mount.log")"
        exit 77
    fi
    launch=("${private[@]}" sh -c "$ro_base"' && exec "$2" "$1"' sh "$base" "$exe")
    printf 'kept' >"$base/disc02"
    touch -d @1000000000 "$base/disc02"
    before=$(stat -c '%n %s %Y %a' "$base/disc02"; sha256sum <"$base/disc02")
fi

# Xvfb picks a free display and writes its number once it takes connections.
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
within 10 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"

"${launch[@]}" >"$work/app.log" 2>&1 &
app_pid=$!

window_named() { xdotool search --onlyvisible --name "$1" | head -n1 | grep .; }
within 10 window_named '^Tallyfold v\.1\.0$' >/dev/null || fail "the window did not appear"
main=$(window_named '^Tallyfold v\.1\.0$')
# No window manager here: give the window the keyboard directly.
xdotool windowfocus --sync "$main" || fail "cannot focus the window"

keys() { xdotool key --delay 30 "$@"; }
type_text() { xdotool type --delay 30 "$1"; }

# Waits for the program to end and checks that it ended with 0.
ended() { ! kill -0 "$app_pid" 2>/dev/null; }
ends_with_zero() {
    within 10 ended || fail "the program did not end"
    wait "$app_pid"
    local rc=$?
    app_pid=""
    [ "$rc" -eq 0 ] || fail "exit code $rc"
}

# Name disc, no extension, start 1, end 3, digits raised to 2 with Up, then Enter.
enter_typical_run() {
    type_text disc
    keys Tab Tab
    type_text 1
    keys Tab
    type_text 3
    keys Tab Up Return
}

listing() { (cd "$base" && find . -mindepth 1 -maxdepth 1 -printf '%f\n' | sort | tr '\n' ' '); }

case "$scenario" in
typical)
    enter_typical_run
    ends_with_zero
    [ "$(listing)" = "disc01 disc02 disc03 " ] || fail "created: $(listing)"
    ;;
existing)
    mkdir "$base/disc02"
    enter_typical_run
    within 10 window_named '^Error$' >/dev/null || fail "no error box"
    [ "$(xdotool search --onlyvisible --name '^Error$' | wc -l)" -eq 1 ] || fail "more than one box"
    [ -d "$base/disc01" ] || fail "disc01 was not made before the box"
    [ ! -e "$base/disc03" ] || fail "disc03 was made while the box was up"
    box=$(window_named '^Error$')
    xdotool windowfocus --sync "$box" || fail "cannot focus the box"
    keys Return
    # A second box would keep the program from ending.
    ends_with_zero
    [ "$(listing)" = "disc01 disc02 disc03 " ] || fail "created: $(listing)"
    ;;
escape)
    type_text disc
    keys Escape
    ends_with_zero
    [ -z "$(listing)" ] || fail "created: $(listing)"
    ;;
readonly)
    enter_typical_run
    # One box for each number, one at a time; a fourth would keep the program from ending.
    last=""
    for n in 1 2 3; do
        within 10 sh -c "xdotool search --onlyvisible --name '^Error\$' | grep -vx '$last' | grep -q ." ||
            fail "box $n did not appear"
        [ "$(xdotool search --onlyvisible --name '^Error$' | wc -l)" -eq 1 ] || fail "more than one box"
        last=$(window_named '^Error$')
        xdotool windowfocus --sync "$last" || fail "cannot focus box $n"
        keys Return
    done
    ends_with_zero
    [ "$(listing)" = "disc02 " ] || fail "created: $(listing)"
    [ "$(stat -c '%n %s %Y %a' "$base/disc02"; sha256sum <"$base/disc02")" = "$before" ] ||
        fail "disc02 changed"
    ;;
*)
    fail "unknown scenario"
    ;;
esac
echo "e2e $scenario: passed"
