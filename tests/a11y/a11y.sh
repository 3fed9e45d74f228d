#!/usr/bin/env bash
# Runs the built program on its own virtual display and its own session bus, with the
# accessibility bus switched on the way a desktop does, and reads the window over AT-SPI.
#   a11y.sh PROGRAM tree|values|link|focus
# Exit 0: passed, 1: failed, 77: a tool is missing (the test is skipped).
set -uo pipefail

exe=${1:?program}
scenario=${2:?scenario}
here=$(cd "$(dirname "$0")" && pwd)

skip() {
    echo "a11y $scenario: skipped, $1 (scripts/bootstrap installs it)"
    exit 77
}
for tool in Xvfb xdotool dbus-run-session; do
    command -v "$tool" >/dev/null || skip "$tool is missing"
done
# Debian's pyatspi is for Debian's python, whatever python3 comes first on PATH.
python=/usr/bin/python3
[ -x "$python" ] || python=$(command -v python3) || skip "python3 is missing"
"$python" -c 'import pyatspi' 2>/dev/null || skip "pyatspi is missing"
[ -e /usr/share/dbus-1/services/org.a11y.Bus.service ] || skip "at-spi2-core is missing"

work=$(mktemp -d "${TMPDIR:-/tmp}/tallyfold-a11y.XXXXXX") || exit 1
mkdir "$work/runtime" && chmod 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM QT_LINUX_ACCESSIBILITY_ALWAYS_ON QT_ACCESSIBILITY

xvfb_pid=""
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

. "$(dirname "${BASH_SOURCE[0]}")/../support/display.sh"
start_xvfb "$work" 800x600 ||
    { echo "a11y $scenario: FAILED: Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }

# Inside a fresh session bus, which ends with the check and takes the accessibility bus
# along.
dbus-run-session -- "$python" "$here/atspi_check.py" "$exe" "$work" "$scenario" \
    2> >(grep -v -e "^dbus-daemon" >&2)
