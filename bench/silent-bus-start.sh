#!/usr/bin/env bash
# Start-up with a bus that takes the connection and never answers, against the same start
# with no bus at all: time from exec to the window mapped and to its first painted frame,
# for a silent session bus and for a silent accessibility bus. Each round runs the program
# three ways on one Xvfb display, in an order that turns round by round, and gives one ratio
# silent/none per figure; the run prints min / median / max of those ratios with the
# absolute medians beside them. What the probe's time limit costs a start is the figure;
# the end-to-end rows bus-ROW (tests/e2e/scenarios/bus.sh) only check that the window comes.
#   bench/silent-bus-start.sh [ROUNDS]     (default 31; BUILD=build/bench)
# The figures scatter less on fixed CPUs: taskset -c 0,1 bench/silent-bus-start.sh
# Needs the bench build: cmake --preset bench && cmake --build --preset bench
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD:-$root/build/bench}"
reps="${1:-31}"
case "$reps" in '' | *[!0-9]* | 0) echo "usage: bench/silent-bus-start.sh [ROUNDS]" >&2; exit 2 ;; esac

program="$build/app/tallyfold"
probe="$build/bench/map_probe"
for f in "$program" "$probe"; do
    [ -x "$f" ] || { echo "silent-bus-start.sh: $f is not built (see the header of this script)" >&2; exit 2; }
done
for tool in Xvfb python3; do
    command -v "$tool" >/dev/null || { echo "silent-bus-start.sh: $tool is missing (scripts/bootstrap)" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tallyfold-silent-bus.XXXXXX")
xvfb_pid=""
bus_pid=""
cleanup() {
    local status=$?
    for pid in "$bus_pid" "$xvfb_pid"; do
        [ -z "$pid" ] || { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }
    done
    if [ "$status" -ne 0 ] && [ -s "$work/errors" ]; then
        cat "$work/errors" >&2
    fi
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT
mkdir "$work/base" "$work/runtime" "$work/home" && chmod 700 "$work/runtime"
: >"$work/errors"
export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home" XDG_CONFIG_HOME="$work/home"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM AT_SPI_BUS_ADDRESS XDG_CURRENT_DESKTOP QT_QPA_PLATFORMTHEME

. "$root/tests/support/display.sh"
if ! start_xvfb "$work" 1024x768; then
    { echo "silent-bus-start.sh: Xvfb did not start:"; cat "$work/xvfb.log"; } >>"$work/errors"
    exit 1
fi
python3 "$root/tests/e2e/fake-buses.py" silent "$work/silent-bus" &
bus_pid=$!
within 10 test -S "$work/silent-bus" || { echo "silent-bus-start.sh: the silent bus did not start" >&2; exit 1; }

none="unix:path=$work/no-bus"
silent="unix:path=$work/silent-bus"
measure() { # round, name, session bus, accessibility bus
    local line
    if ! line=$(env DBUS_SESSION_BUS_ADDRESS="$3" ${4:+AT_SPI_BUS_ADDRESS="$4"} \
        "$probe" 100 "$program" "$work/base" 2>>"$work/errors"); then
        echo "silent-bus-start.sh: round $1, $2 failed" >>"$work/errors"
        exit 1
    fi
    echo "$1 $2 $line" >>"$work/samples"
}
ways=("none $none" "session $silent" "accessibility $none $silent")

# One unrecorded run of each fills the file cache.
for way in "${ways[@]}"; do measure 0 $way; done
: >"$work/samples"
for i in $(seq "$reps"); do
    for k in 0 1 2; do measure "$i" ${ways[(i + k) % 3]}; done
done

# Each round's values, its ratios silent/none and what the silence added, as "figure value"
# lines.
awk '
    { for (f = 3; f <= NF; ++f) { split($f, kv, "="); v[$1, $2, kv[1]] = kv[2] } rounds[$1] = 1 }
    END {
        split("map_ms paint_ms", figs, " ")
        split("session accessibility", buses, " ")
        for (r in rounds) for (k = 1; k <= 2; ++k) {
            n = v[r, "none", figs[k]]
            print figs[k] "/none", n
            for (b = 1; b <= 2; ++b) {
                s = v[r, buses[b], figs[k]]
                print figs[k] "/" buses[b], s; print figs[k] "/" buses[b] "/ratio", s / n; print figs[k] "/" buses[b] "/extra", s - n
            }
        }
    }' "$work/samples" >"$work/values"

stats() { # min median max of one figure (lower middle for an even count)
    grep "^$1 " "$work/values" | cut -d' ' -f2 | sort -g |
        awk '{ v[NR] = $1 } END { printf "%s %s %s\n", v[1], v[int((NR + 1) / 2)], v[NR] }'
}

echo "rounds: $reps, order turning; machine: $(nproc) CPUs, $(uname -srm)"
printf "%-44s %9s %9s %9s   %s\n" "silent bus / no bus" min median max "medians: silent, none; the extra"
for fig in map_ms paint_ms; do
    case $fig in
        map_ms) label="window mapped" ;;
        paint_ms) label="first painted frame" ;;
    esac
    read -r _ nmed _ < <(stats "$fig/none")
    for bus in session accessibility; do
        read -r lo med hi < <(stats "$fig/$bus/ratio")
        read -r _ smed _ < <(stats "$fig/$bus")
        read -r _ emed _ < <(stats "$fig/$bus/extra")
        printf "%-44s %9.3f %9.3f %9.3f   %s ms, %s ms; %s ms\n" "$label, silent $bus bus" "$lo" "$med" "$hi" \
            "$smed" "$nmed" "$emed"
    done
done
