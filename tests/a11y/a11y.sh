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
    echo "a11y $scenario: skipped, $1"
    exit 77
}
for tool in Xvfb:xvfb xdotool:xdotool dbus-run-session:dbus; do
    command -v "${tool%%:*}" >/dev/null || skip "${tool%%:*} is missing (install ${tool#*:})"
done
# Debian's pyatspi is for Debian's python, whatever python3 comes first on PATH.
python=/usr/bin/python3
[ -x "$python" ] || skip "$python is missing (install python3)"
"$python" -c 'import pyatspi' 2>/dev/null || skip "pyatspi is missing (install python3-pyatspi)"
[ -e /usr/share/dbus-1/services/org.a11y.Bus.service ] ||
    skip "the accessibility bus is missing (install at-spi2-core)"

work=$(mktemp -d "${TMPDIR:-/tmp}/tallyfold-a11y.XXXXXX") || exit 1
mkdir "$work/runtime" && chmod 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
# A user of its own: home, configuration, English, no desktop's theme or scaling. Of the
# system's data only the bus services and the settings schemas the bus launcher reads.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_CACHE_HOME=$work/home/.cache XDG_CONFIG_DIRS=$work/etc-xdg XDG_DATA_DIRS=$work/share
export LC_ALL=C.UTF-8 GSETTINGS_BACKEND=memory
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_CONFIG_DIRS" "$XDG_DATA_DIRS"
ln -s /usr/share/dbus-1 /usr/share/glib-2.0 "$XDG_DATA_DIRS/"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM QT_LINUX_ACCESSIBILITY_ALWAYS_ON QT_ACCESSIBILITY LANGUAGE \
    QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP \
    DESKTOP_SESSION KDE_FULL_SESSION KDE_SESSION_VERSION GNOME_DESKTOP_SESSION_ID GTK_THEME \
    QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_FONT_DPI QT_IM_MODULE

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
