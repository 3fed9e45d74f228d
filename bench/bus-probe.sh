#!/usr/bin/env bash
# The cost of the buses' probe at start when they work (bench/bus_probe.cpp), on a session
# bus of its own (dbus-daemon's session configuration) with AT-SPI's bus launcher started
# on it, as a desktop has them.
#   bench/bus-probe.sh [ROUNDS]      (default 201; BUILD=build/bench)
# Needs the bench build: cmake --preset bench && cmake --build --preset bench --target bus_probe
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD:-$root/build/bench}"
program="$build/bench/bus_probe"
[ -x "$program" ] || { echo "bus-probe.sh: $program is not built (see the header of this script)" >&2; exit 2; }
for tool in dbus-daemon dbus-send; do
    command -v "$tool" >/dev/null || { echo "bus-probe.sh: $tool is missing (scripts/bootstrap installs dbus)" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tallyfold-bus-probe.XXXXXX")
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
mkdir "$work/runtime" "$work/home" && chmod 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home"
unset AT_SPI_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY

dbus-daemon --session --nofork --nosyslog --address="unix:path=$work/runtime/bus" \
    --print-address=3 3>"$work/address" >"$work/bus.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/address" ] && break; sleep 0.1; done
[ -s "$work/address" ] || { echo "bus-probe.sh: dbus-daemon did not start" >&2; cat "$work/bus.log" >&2; exit 1; }
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/address")
export DBUS_SESSION_BUS_ADDRESS
# The launcher, started by the bus, and its own bus; ended with the run, by their ids.
pid_of() { # BUS NAME
    dbus-send --bus="$1" --print-reply=literal --dest=org.freedesktop.DBus / \
        org.freedesktop.DBus.GetConnectionUnixProcessID "string:$2" | awk '{ print $2 }'
}
a11y=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus \
    org.a11y.Bus.GetAddress | tr -d ' ')
pids+=("$(pid_of "$DBUS_SESSION_BUS_ADDRESS" org.a11y.Bus)" "$(pid_of "$a11y" org.freedesktop.DBus)")

echo "machine: $(nproc) CPUs, $(uname -srm)"
"$program" "${1:-201}"
