#!/usr/bin/env bash
# The cost of the buses' probe at start when they work (bench/bus_probe.cpp), on a session
# bus of its own with AT-SPI's bus launcher started on it, as a desktop has them
# (bench/buses.sh). Every process on the buses ends with the run, by its id.
#   bench/bus-probe.sh [ROUNDS]      (default 201; BUILD=build/bench)
# Needs the bench build: cmake --preset bench && cmake --build --preset bench --target bus_probe
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/bench/buses.sh"
become_reaper "$@"
build="${BUILD:-$root/build/bench}"
program="$build/bench/bus_probe"
[ -x "$program" ] || { echo "bus-probe.sh: $program is not built (see the header of this script)" >&2; exit 2; }
for tool in dbus-daemon dbus-send; do
    command -v "$tool" >/dev/null || { echo "bus-probe.sh: $tool is missing (scripts/bootstrap installs dbus)" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tallyfold-bus-probe.XXXXXX")
run_as=()
cleanup() {
    end_buses
    end_children
    rm -rf "$work"
}
trap cleanup EXIT
mkdir "$work/runtime" "$work/home" "$work/config" "$work/cache" "$work/tmp" && chmod 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home" XDG_CONFIG_HOME="$work/config" \
    XDG_CACHE_HOME="$work/cache" TMPDIR="$work/tmp"
unset AT_SPI_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY
# The session bus with AT-SPI's launcher and its bus up, as a desktop has them.
real_buses "$work"

echo "machine: $(nproc) CPUs, $(uname -srm)"
"$program" "${1:-201}"
