#!/usr/bin/env bash
# Start-up time under Wine, exec to the window mapped, of tallyfold.exe against a minimal
# Qt Widgets window built the same way (static, same manifest), on one Xvfb display, in
# alternating order. Prints min / median / max of each and of the paired ratios.
#   bench/startup-windows.sh [REPETITIONS]     (default 41)
# Needs the Windows build and the X11 probe of the bench build:
#   export TALLYFOLD_QT_WINDOWS=$(scripts/build-qt-windows) && cmake --preset windows &&
#   cmake --build --preset windows --target tallyfold minimal_window &&
#   cmake --preset bench && cmake --build --preset bench --target map_probe
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# Wine's start, as the tests have it (tests/windows/fixed-layout.sh says why).
. "$root/tests/windows/fixed-layout.sh"
wine_fixed_layout "$0" "$@"
reps="${1:-41}"

program="$root/build/windows/tallyfold.exe"
minimal="$root/build/windows/minimal_window.exe"
probe="$root/build/bench/bench/map_probe"
for f in "$program" "$minimal" "$probe"; do
    [ -f "$f" ] || { echo "startup-windows.sh: $f is not built (see the header of this script)" >&2; exit 2; }
done
for tool in Xvfb wine wineserver; do
    command -v "$tool" >/dev/null || { echo "startup-windows.sh: $tool is missing (scripts/bootstrap)" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tallyfold-startup-win.XXXXXX")
xvfb_pid=""
export WINEPREFIX="$work/wine" WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
cleanup() {
    wineserver -k 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
mkdir "$work/base"
unset WAYLAND_DISPLAY

. "$(dirname "${BASH_SOURCE[0]}")/../tests/support/display.sh"
start_xvfb "$work" 1024x768 ||
    { echo "startup-windows.sh: Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }

# A prefix of its own, and a server that stays up between the runs, as a desktop's would.
wineboot -i >/dev/null 2>&1
wineserver -w
wineserver -p
base="Z:${work//\//\\}\\base"

hold_ms=300
wine_path=$(command -v wine) # the probe takes a path, not a name to look up
one() { # command... -> map_ms
    "$probe" "$hold_ms" "$wine_path" "$@" 2>>"$work/errors" | tr ' ' '\n' | sed -n 's/^map_ms=//p'
}

# One unrecorded run each fills the caches.
one "$minimal" >/dev/null
one "$program" "$base" >/dev/null

: >"$work/pairs"
for i in $(seq "$reps"); do
    if [ $((i % 2)) -eq 0 ]; then
        p=$(one "$program" "$base")
        m=$(one "$minimal")
    else
        m=$(one "$minimal")
        p=$(one "$program" "$base")
    fi
    [ -n "$p" ] && [ -n "$m" ] && echo "$p $m" >>"$work/pairs"
done
[ -s "$work/errors" ] && cat "$work/errors" >&2
n=$(wc -l <"$work/pairs")
[ "$n" -gt 0 ] || { echo "startup-windows.sh: no run mapped a window" >&2; exit 1; }

stats() { sort -g | awk '{ v[NR] = $1 } END { printf "%.3f %.3f %.3f\n", v[1], v[int((NR + 1) / 2)], v[NR] }'; }
read -r pmin pmed pmax < <(cut -d' ' -f1 "$work/pairs" | stats)
read -r mmin mmed mmax < <(cut -d' ' -f2 "$work/pairs" | stats)
read -r rmin rmed rmax < <(awk '{ print $1 / $2 }' "$work/pairs" | stats)

echo "pairs: $n, alternating; machine: $(nproc) CPUs, $(uname -srm), $(wine --version 2>/dev/null)"
printf "%-32s %10s %10s %10s\n" "" min median max
printf "%-32s %10s %10s %10s\n" "start-up ms, tallyfold.exe" "$pmin" "$pmed" "$pmax"
printf "%-32s %10s %10s %10s\n" "start-up ms, minimal window" "$mmin" "$mmed" "$mmax"
printf "%-32s %10s %10s %10s\n" "paired ratio (target <= 1.10)" "$rmin" "$rmed" "$rmax"
