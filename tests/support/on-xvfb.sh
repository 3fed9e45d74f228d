#!/usr/bin/env bash
# Runs a command on a virtual display of its own (Xvfb), for tests that need a real X
# server, such as those under a desktop's platform theme, which connects to it itself.
#   on-xvfb.sh COMMAND [ARG...]
# Exit: the command's, or 77 when Xvfb is missing (the test is skipped).
set -uo pipefail

if ! command -v Xvfb >/dev/null; then
    echo "skipped, Xvfb is missing (scripts/bootstrap installs it)"
    exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/tallyfold-xvfb.XXXXXX") || exit 1
mkdir "$work/runtime" && chmod 700 "$work/runtime"
Xvfb -displayfd 3 -noreset -screen 0 1600x1200x24 -nolisten tcp 3>"$work/display" \
    2>"$work/xvfb.log" &
xvfb_pid=$!
cleanup() {
    kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
if [ ! -s "$work/display" ]; then
    echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2
    exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")" XDG_RUNTIME_DIR="$work/runtime"
# No session bus on this display; keep the command off the developer's one.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus"
unset WAYLAND_DISPLAY
"$@"
