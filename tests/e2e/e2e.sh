#!/usr/bin/env bash
# Runs the built program like a person would, on its own virtual display, and checks
# what it leaves in a fresh base directory.
#   e2e.sh PROGRAM SCENARIO
# SCENARIO: typical, existing, escape, enterdigits, extension, converror, tabcycle,
# geometry, nodisplay (Linux only). A PROGRAM ending in .exe runs under Wine, with a
# window manager (openbox) so that focus moves to a box when it opens as on Windows.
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
wm_pid=""
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

windows=no
case "$exe" in *.exe) windows=yes ;; esac

if [ "$scenario" = nodisplay ]; then
    [ "$windows" = no ] || fail "nodisplay is a Linux scenario"
    env -u DISPLAY "$exe" "$base" >"$work/app.log" 2>&1
    rc=$?
    [ "$rc" -ne 0 ] || fail "started without a display and exited with 0"
    [ "$rc" -lt 128 ] || fail "died by signal $((rc - 128)) instead of exiting"
    [ "$(wc -l <"$work/app.log")" -eq 1 ] || fail "expected one line on stderr"
    grep -q "needs a graphical display" "$work/app.log" || fail "no clear message"
    echo "e2e $scenario: passed"
    exit 0
fi

tools=(Xvfb xdotool)
[ "$windows" = yes ] && tools+=(wine openbox)
for tool in "${tools[@]}"; do
    if ! command -v "$tool" >/dev/null; then
        echo "e2e $scenario: skipped, $tool is missing (scripts/bootstrap installs it)"
        exit 77
    fi
done

# Xvfb picks a free display and writes its number once it takes connections.
Xvfb -displayfd 3 -noreset -screen 0 800x600x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
within 10 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"

if [ "$windows" = yes ]; then
    export WINEPREFIX=${WINEPREFIX:-$work/wine} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
    # openbox reads no user configuration from the test's fresh home.
    HOME="$work" XDG_CONFIG_HOME="$work" openbox >"$work/wm.log" 2>&1 &
    wm_pid=$!
    within 10 xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null || fail "openbox did not start"
    # The base directory as a Windows user names it: Wine's Z: drive is the root.
    win_base="Z:${base//\//\\}"
    wine "$exe" "$win_base" >"$work/app.log" 2>&1 &
else
    "$exe" "$base" >"$work/app.log" 2>&1 &
fi
app_pid=$!

window_named() { xdotool search --onlyvisible --name "$1" | head -n1 | grep .; }
windows_named() { xdotool search --onlyvisible --name "$1" | wc -l; }
# Under Wine the first start in a fresh prefix sets the prefix up.
up_or_gone() { window_named '^Tallyfold v\.1\.0$' >/dev/null || ! kill -0 "$app_pid"; }
within 60 up_or_gone
window_named '^Tallyfold v\.1\.0$' >/dev/null || fail "the window did not appear"
main=$(window_named '^Tallyfold v\.1\.0$')
give_focus() {
    if [ "$windows" = yes ]; then
        xdotool windowactivate --sync "$1"
    else
        # No window manager here: give the window the keyboard directly.
        xdotool windowfocus --sync "$1"
    fi
}
give_focus "$main" || fail "cannot focus the window"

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
    give_focus "$box" || fail "cannot focus the box"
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
enterdigits)
    # End typed and Enter at once: the typed digits count.
    type_text run
    keys Tab Tab
    type_text 2
    keys Tab
    type_text 4
    keys Return
    ends_with_zero
    [ "$(listing)" = "run2 run3 run4 " ] || fail "created: $(listing)"
    ;;
extension)
    # Start 0 raised twice by Up, End by Page Up to 5, the number after the extension.
    type_text a
    keys Tab
    type_text txt
    keys Tab Up Up Tab Prior Tab Tab Down Return
    ends_with_zero
    [ "$(listing)" = "a.txt2 a.txt3 a.txt4 a.txt5 " ] || fail "created: $(listing)"
    ;;
converror)
    # Leaving Start with typed text that is no number: one box, the window stays.
    type_text disc
    keys Tab Tab
    type_text 5
    keys BackSpace minus Tab
    within 10 test "$(windows_named '^Tallyfold v\.1\.0$')" -eq 2 || fail "no conversion error box"
    box=$(xdotool search --onlyvisible --name '^Tallyfold v\.1\.0$' | grep -vx "$main" | head -n1)
    give_focus "$box" || fail "cannot focus the box"
    keys Return
    within 10 test "$(windows_named '^Tallyfold v\.1\.0$')" -eq 1 || fail "the box stayed"
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended with the box"
    give_focus "$main" || fail "cannot focus the window"
    keys Escape
    ends_with_zero
    [ -z "$(listing)" ] || fail "created: $(listing)"
    ;;
tabcycle)
    # Eight stops each way lead back to the name, whose text a new entry replaces.
    type_text x
    keys Tab Tab Tab Tab Tab Tab Tab Tab
    type_text y
    keys shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab
    type_text dir
    # One stop back from the name is Cancel: Enter there creates nothing. Forward
    # again to the name and run.
    keys shift+Tab Tab Return
    ends_with_zero
    [ "$(listing)" = "dir0 " ] || fail "created: $(listing)"
    ;;
geometry)
    # The stored place is the window's outer corner; the client area is 215 x 285.
    eval "$(xdotool getwindowgeometry --shell "$main")"
    [ "$WIDTH" = 215 ] && [ "$HEIGHT" = 285 ] || fail "client area ${WIDTH}x${HEIGHT}"
    if [ "$windows" = yes ]; then
        # Wine places the Windows frame there and maps only the client area, so the
        # client sits just inside that corner by the frame's border and title bar.
        [ "$X" -ge 317 ] && [ "$X" -le 327 ] && [ "$Y" -ge 134 ] && [ "$Y" -le 184 ] ||
            fail "client area at $X,$Y, not inside the frame placed at 317,134"
    else
        # No window manager: no frame, the client area is at the stored place.
        [ "$X" = 317 ] && [ "$Y" = 134 ] || fail "window at $X,$Y"
    fi
    keys Escape
    ends_with_zero
    ;;
*)
    fail "unknown scenario"
    ;;
esac
echo "e2e $scenario: passed"
