#!/usr/bin/env bash
# Start-up time (exec to the window mapped) and peak RSS of the program against a
# minimal Qt Widgets window with one button, both in the same run on one Xvfb display,
# in alternating order. Prints min / median / max of each and the ratios of the medians.
#   bench/startup.sh [REPETITIONS]        (default 101; BUILD=build/bench)
# The figures scatter less on fixed CPUs: taskset -c 2,3 bench/startup.sh
# Needs the bench build: cmake --preset bench && cmake --build --preset bench \
#   --target tallyfold minimal_window map_probe
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD:-$root/build/bench}"
reps="${1:-101}"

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
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
mkdir "$work/base" "$work/runtime" && chmod 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

# -noreset: the server would reset whenever the last window of a run goes away, and the
# next run could find it mid-reset.
Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "startup.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

# How long each window stays up after it is mapped, so the peak covers it painted.
hold_ms=300

measure() { # name, command...
    local name=$1
    shift
    "$probe" "$hold_ms" "$@" 2>>"$work/errors" | sed "s/^/$name /" >>"$work/samples"
}

# One unrecorded run each fills the file cache.
"$probe" "$hold_ms" "$minimal" >/dev/null
"$probe" "$hold_ms" "$program" "$work/base" >/dev/null

for i in $(seq "$reps"); do
    if [ $((i % 2)) -eq 0 ]; then
        measure program "$program" "$work/base"
        measure minimal "$minimal"
    else
        measure minimal "$minimal"
        measure program "$program" "$work/base"
    fi
done

if [ -s "$work/errors" ]; then
    cat "$work/errors" >&2
fi

# Median of a column of numbers on stdin (lower middle for an even count).
stats() { sort -g | awk '{ v[NR] = $1 } END { printf "%.2f %.2f %.2f\n", v[1], v[int((NR + 1) / 2)], v[NR] }'; }
column() { # name, field
    grep "^$1 " "$work/samples" | tr ' ' '\n' | grep "^$2=" | cut -d= -f2
}

read -r pmin pmed pmax < <(column program map_ms | stats)
read -r mmin mmed mmax < <(column minimal map_ms | stats)
read -r prmin prmed prmax < <(column program maxrss_kb | stats)
read -r mrmin mrmed mrmax < <(column minimal maxrss_kb | stats)

echo "repetitions: $reps each, alternating; machine: $(nproc) CPUs, $(uname -srm)"
printf "%-28s %10s %10s %10s\n" "" min median max
printf "%-28s %10s %10s %10s\n" "start-up ms, tallyfold" "$pmin" "$pmed" "$pmax"
printf "%-28s %10s %10s %10s\n" "start-up ms, minimal window" "$mmin" "$mmed" "$mmax"
printf "%-28s %10s %10s %10s\n" "peak RSS kB, tallyfold" "$prmin" "$prmed" "$prmax"
printf "%-28s %10s %10s %10s\n" "peak RSS kB, minimal window" "$mrmin" "$mrmed" "$mrmax"
awk -v p="$pmed" -v m="$mmed" -v pr="$prmed" -v mr="$mrmed" \
    'BEGIN { printf "ratio of medians: start-up %.3f, peak RSS %.3f\n", p / m, pr / mr }'
