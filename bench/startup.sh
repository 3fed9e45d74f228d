#!/usr/bin/env bash
# Start-up of the program against a minimal Qt Widgets window with one button: time from
# exec to the window mapped, to its first painted frame, and peak RSS. Both run in every
# round on one Xvfb display, in alternating order; each round gives one ratio
# program/other per figure, and the run prints min / median / max of those ratios, the
# median's 95 % interval, and the absolute medians beside them.
#   bench/startup.sh [ROUNDS]        (default 101; BUILD=build/bench)
# AGAINST=PROGRAM: the other side is that build of the program (started on the same base
# directory) in place of the minimal window, e.g. one with a piece of its start-up work
# left out; PROGRAM=PROGRAM: this side is that build in place of BUILD's.
# THEME=bare (default), gtk3 or kde: the platform theme both sides start under.
# The figures scatter less on fixed CPUs: taskset -c 0,1 bench/startup.sh
# Needs the bench build: cmake --preset bench && cmake --build --preset bench
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD:-$root/build/bench}"
reps="${1:-101}"
case "$reps" in '' | *[!0-9]* | 0) echo "usage: bench/startup.sh [ROUNDS]" >&2; exit 2 ;; esac

program="${PROGRAM:-$build/app/tallyfold}"
other="${AGAINST:-$build/bench/minimal_window}"
probe="$build/bench/map_probe"
theme="${THEME:-bare}"
case "$theme" in bare | gtk3 | kde) ;; *) echo "startup.sh: THEME is bare, gtk3 or kde" >&2; exit 2 ;; esac
for f in "$program" "$other" "$probe"; do
    [ -x "$f" ] || { echo "startup.sh: $f is not built (see the header of this script)" >&2; exit 2; }
done
command -v Xvfb >/dev/null || { echo "startup.sh: Xvfb is missing (scripts/bootstrap)" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tallyfold-startup.XXXXXX")
xvfb_pid=""
cleanup() {
    local status=$?
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    # What went wrong is shown before the files go.
    if [ "$status" -ne 0 ] && [ -s "$work/errors" ]; then
        cat "$work/errors" >&2
    fi
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT
mkdir "$work/base" "$work/runtime" "$work/home" "$work/config" && chmod 700 "$work/runtime"
: >"$work/errors"
export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home" XDG_CONFIG_HOME="$work/config"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE GTK_THEME \
    XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION KDE_SESSION_VERSION \
    GNOME_DESKTOP_SESSION_ID
case "$theme" in
gtk3)
    [ -e "$(qtpaths6 --plugin-dir 2>/dev/null)/platformthemes/libqgtk3.so" ] ||
        { echo "startup.sh: Qt's GTK theme is missing (qt6-gtk-platformtheme)" >&2; exit 2; }
    export QT_QPA_PLATFORMTHEME=gtk3 XDG_CURRENT_DESKTOP=GNOME
    ;;
kde)
    # Qt's own KDE theme, with the colours a Plasma session keeps.
    export XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5
    cp "$root/tests/e2e/kde/breeze.kdeglobals" "$XDG_CONFIG_HOME/kdeglobals"
    ;;
esac

. "$(dirname "${BASH_SOURCE[0]}")/../tests/support/display.sh"
# One display for every run (it does not reset between them).
if ! start_xvfb "$work" 1024x768; then
    { echo "startup.sh: Xvfb did not start:"; cat "$work/xvfb.log"; } >>"$work/errors"
    exit 1
fi

# How long each window stays up after its first frame, so the peak covers it in use.
hold_ms=300

measure() { # round, name, command...
    local round=$1 name=$2
    shift 2
    local line
    if ! line=$("$probe" "$hold_ms" "$@" 2>>"$work/errors"); then
        echo "startup.sh: round $round, $name failed" >>"$work/errors"
        exit 1
    fi
    echo "$round $name $line" >>"$work/samples"
}

# The other side; a build of the program gets the base directory too.
other_side() {
    if [ -n "${AGAINST:-}" ]; then
        measure "$1" other "$other" "$work/base"
    else
        measure "$1" other "$other"
    fi
}

# One unrecorded run each fills the file cache.
other_side 0 && measure 0 program "$program" "$work/base"
: >"$work/samples"
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

for i in $(seq "$reps"); do
    if [ $((i % 2)) -eq 0 ]; then
        measure "$i" program "$program" "$work/base"
        other_side "$i"
    else
        other_side "$i"
        measure "$i" program "$program" "$work/base"
    fi
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

# Each round's values, and its ratios program/other, as "figure value" lines.
awk '
    { for (f = 3; f <= NF; ++f) { split($f, kv, "="); v[$1, $2, kv[1]] = kv[2] } rounds[$1] = 1 }
    END {
        n = split("map_ms paint_ms maxrss_kb", figs, " ")
        for (r in rounds) for (k = 1; k <= n; ++k) {
            p = v[r, "program", figs[k]]; m = v[r, "other", figs[k]]
            print figs[k] "/program", p; print figs[k] "/other", m; print figs[k] "/ratio", p / m
        }
    }' "$work/samples" >"$work/values"

# min median max of one figure (lower middle for an even count), then the median's 95 %
# interval: the order statistics k and n+1-k with k = (n - 1.96 sqrt(n)) / 2, which hold the
# median with at least 95 % whatever the distribution (no resampling, so a run reads the
# same each time it is summed up).
stats() {
    grep "^$1 " "$work/values" | cut -d' ' -f2 | sort -g |
        awk '{ v[NR] = $1 }
            END {
                k = int((NR - 1.96 * sqrt(NR)) / 2); if (k < 1) k = 1
                printf "%s %s %s %s %s\n", v[1], v[int((NR + 1) / 2)], v[NR], v[k], v[NR + 1 - k]
            }'
}

if [ -n "${AGAINST:-}" ]; then against="$AGAINST"; else against="the minimal window"; fi
echo "rounds: $reps, alternating, against $against; theme: $theme"
echo "machine: $(nproc) CPUs, $(uname -srm); load average before $load_before, after $load_after"
printf "%-28s %8s %8s %8s   %-15s   %s\n" "program / other" min median max "95 % interval" \
    "medians: program, other"
for fig in map_ms paint_ms maxrss_kb; do
    case $fig in
        map_ms) label="exec to window mapped" unit=ms ;;
        paint_ms) label="exec to first painted frame" unit=ms ;;
        maxrss_kb) label="peak RSS" unit=kB ;;
    esac
    read -r lo med hi clo chi < <(stats "$fig/ratio")
    read -r _ pmed _ _ _ < <(stats "$fig/program")
    read -r _ mmed _ _ _ < <(stats "$fig/other")
    printf "%-28s %8.3f %8.3f %8.3f   %.3f to %.3f   %s %s, %s %s\n" "$label" "$lo" "$med" "$hi" \
        "$clo" "$chi" "$pmed" "$unit" "$mmed" "$unit"
done
