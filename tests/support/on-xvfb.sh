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
. "$(dirname "${BASH_SOURCE[0]}")/./display.sh"
xvfb_pid=""
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
start_xvfb "$work" || { echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
export XDG_RUNTIME_DIR="$work/runtime"
# A home and configuration of its own: a theme reads nothing of the user's (kdeglobals,
# GTK's settings).
mkdir "$work/home" "$work/home/.config" "$work/home/.cache" "$work/home/.local"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" \
    XDG_DATA_HOME="$work/home/.local"
# No session bus on this display; keep the command off the developer's one.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus"
unset WAYLAND_DISPLAY
"$@"
