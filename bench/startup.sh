#!/usr/bin/env bash
# Start-up of the program against a minimal Qt Widgets window with one button: time from
# exec to the window mapped, to its first painted frame, and peak RSS. Both run in every
# round on one Xvfb display, in alternating order; each round gives one ratio
# program/minimal per figure, and the run prints min / median / max of those ratios with
# the absolute medians beside them.
#   bench/startup.sh [ROUNDS]        (default 101; BUILD=build/bench)
# The figures scatter less on fixed CPUs: taskset -c 0,1 bench/startup.sh
# Needs the bench build: cmake --preset bench && cmake --build --preset bench
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD:-$root/build/bench}"
reps="${1:-101}"
case "$reps" in '' | *[!0-9]* | 0) echo "usage: bench/startup.sh [ROUNDS]" >&2; exit 2 ;; esac

program="$build/app/tallyfold"
minimal="$build/bench/minimal_window"
probe="$build/bench/map_probe"
for f in "$program" "$minimal" "$probe"; do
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
mkdir "$work/base" "$work/runtime" && chmod 700 "$work/runtime"
: >"$work/errors"
export XDG_RUNTIME_DIR="$work/runtime"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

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

# One unrecorded run each fills the file cache.
measure 0 minimal "$minimal" && measure 0 program "$program" "$work/base"
: >"$work/samples"

for i in $(seq "$reps"); do
    if [ $((i % 2)) -eq 0 ]; then
        measure "$i" program "$program" "$work/base"
        measure "$i" minimal "$minimal"
    else
        measure "$i" minimal "$minimal"
        measure "$i" program "$program" "$work/base"
    fi
done

# Each round's values, and its ratios program/minimal, as "figure value" lines.
awk '
    { for (f = 3; f <= NF; ++f) { split($f, kv, "="); v[$1, $2, kv[1]] = kv[2] } rounds[$1] = 1 }
    END {
        n = split("map_ms paint_ms maxrss_kb", figs, " ")
        for (r in rounds) for (k = 1; k <= n; ++k) {
            p = v[r, "program", figs[k]]; m = v[r, "minimal", figs[k]]
            print figs[k] "/program", p; print figs[k] "/minimal", m; print figs[k] "/ratio", p / m
        }
    }' "$work/samples" >"$work/values"

# min median max of one figure (lower middle for an even count).
stats() {
    grep "^$1 " "$work/values" | cut -d' ' -f2 | sort -g |
        awk '{ v[NR] = $1 } END { printf "%s %s %s\n", v[1], v[int((NR + 1) / 2)], v[NR] }'
}

echo "rounds: $reps, alternating; machine: $(nproc) CPUs, $(uname -srm)"
printf "%-30s %9s %9s %9s   %s\n" "program / minimal window" min median max "medians: program, minimal"
for fig in map_ms paint_ms maxrss_kb; do
    case $fig in
        map_ms) label="exec to window mapped" unit=ms ;;
        paint_ms) label="exec to first painted frame" unit=ms ;;
        maxrss_kb) label="peak RSS" unit=kB ;;
    esac
    read -r lo med hi < <(stats "$fig/ratio")
    read -r _ pmed _ < <(stats "$fig/program")
    read -r _ mmed _ < <(stats "$fig/minimal")
    printf "%-30s %9.3f %9.3f %9.3f   %s %s, %s %s\n" "$label" "$lo" "$med" "$hi" \
        "$pmed" "$unit" "$mmed" "$unit"
done
