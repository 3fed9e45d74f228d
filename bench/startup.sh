#!/usr/bin/env bash
# Start-up of the program against its window written plainly in Qt (bench/plain_window.cpp):
# time from exec to the window mapped, to its first painted frame, and peak RSS. Both run in
# every round on one display, in alternating order; each round gives one ratio
# program/other per figure, and the run prints min / median / max of those ratios, the
# median's 95 % interval, and the absolute medians beside them.
#   bench/startup.sh [ROUNDS]        (default 101; BUILD=build/bench)
# AGAINST=PROGRAM: the other side is that build of the program (started on the same base
# directory) in place of the plain window, e.g. one with a piece of its start-up work left
# out, or the one without its bus guard (BUILD/bench/tallyfold_probe_off), or the minimal
# window of one button (BUILD/bench/minimal_window); PROGRAM=PROGRAM: this side is that
# build in place of BUILD's.
# THEME=bare (default), gtk3 or kde: the platform theme both sides start under, on Xvfb;
# THEME=sway: both on a headless sway, as Wayland clients (as nobody when run as root, as
# sway will not run as root), where the window mapped is its first frame (bench/map_probe.cpp).
# BUSES=none (default): no session bus; BUSES=real: a session bus of the run's own with
# AT-SPI's bus launcher on it, as a desktop session has them (bench/buses.sh).
# The figures scatter less on fixed CPUs: taskset -c 0,1 bench/startup.sh
# Every process it starts ends before it returns; its HOME, XDG dirs and TMPDIR go with it.
# Needs the bench build: cmake --preset bench && cmake --build --preset bench
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/bench/buses.sh"
become_reaper "$@"
build="${BUILD:-$root/build/bench}"
reps="${1:-101}"
case "$reps" in '' | *[!0-9]* | 0) echo "usage: bench/startup.sh [ROUNDS]" >&2; exit 2 ;; esac

program="${PROGRAM:-$build/app/tallyfold}"
other="${AGAINST:-$build/bench/plain_window}"
probe="$build/bench/map_probe"
theme="${THEME:-bare}"
case "$theme" in bare | gtk3 | kde | sway) ;; *) echo "startup.sh: THEME is bare, gtk3, kde or sway" >&2; exit 2 ;; esac
buses="${BUSES:-none}"
case "$buses" in none | real) ;; *) echo "startup.sh: BUSES is none or real" >&2; exit 2 ;; esac
for f in "$program" "$other" "$probe"; do
    [ -x "$f" ] || { echo "startup.sh: $f is not built (see the header of this script)" >&2; exit 2; }
done
if [ "$theme" = sway ]; then
    for tool in sway swaymsg; do
        command -v "$tool" >/dev/null || { echo "startup.sh: $tool is missing (scripts/bootstrap)" >&2; exit 2; }
    done
    [ -e "$(qtpaths6 --plugin-dir 2>/dev/null)/platforms/libqwayland-generic.so" ] ||
        { echo "startup.sh: Qt's Wayland plugin is missing (qt6-wayland)" >&2; exit 2; }
else
    command -v Xvfb >/dev/null || { echo "startup.sh: Xvfb is missing (scripts/bootstrap)" >&2; exit 2; }
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tallyfold-startup.XXXXXX")
xvfb_pid=""
sway_pid=""
run_as=()
cleanup() {
    local status=$? pid
    end_buses
    for pid in "$sway_pid" "$xvfb_pid"; do
        [ -z "$pid" ] || { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }
    done
    end_children
    # What went wrong is shown before the files go.
    if [ "$status" -ne 0 ] && [ -s "$work/errors" ]; then
        cat "$work/errors" >&2
    fi
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT
mkdir "$work/base" "$work/runtime" "$work/home" "$work/config" "$work/cache" "$work/data" \
    "$work/state" "$work/tmp" && chmod 700 "$work/runtime"
: >"$work/errors"
export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home" XDG_CONFIG_HOME="$work/config" \
    XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data" XDG_STATE_HOME="$work/state" \
    TMPDIR="$work/tmp"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus"
unset WAYLAND_DISPLAY DISPLAY QT_QPA_PLATFORM QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE GTK_THEME \
    XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION KDE_SESSION_VERSION \
    GNOME_DESKTOP_SESSION_ID AT_SPI_BUS_ADDRESS NO_AT_BRIDGE QT_LINUX_ACCESSIBILITY_ALWAYS_ON \
    QT_ACCESSIBILITY SWAYSOCK XDG_SESSION_TYPE
platform_theme "$theme" || exit 2

. "$root/tests/support/display.sh"
probe_args=()
if [ "$theme" = sway ]; then
    if [ "$(id -u)" -eq 0 ]; then
        run_as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
        chmod 711 "$work"
        chown 65534:65534 "$work"/{base,runtime,home,config,cache,data,state,tmp}
        for f in "$program" "$other" "$probe"; do
            "${run_as[@]}" test -x "$f" || { echo "startup.sh: nobody cannot run $f" >&2; exit 2; }
        done
    fi
    printf '%s\n' 'output HEADLESS-1 resolution 1024x768 position 0 0' 'xwayland disable' \
        'default_border none' >"$work/sway.config"
    chmod 644 "$work/sway.config"
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        "${run_as[@]}" sway -c "$work/sway.config" >"$work/sway.log" 2>&1 &
    sway_pid=$!
    sway_up() {
        SWAYSOCK=$(find "$work/runtime" -maxdepth 1 -type s -name 'sway-ipc.*' | head -n1)
        WAYLAND_DISPLAY=$(find "$work/runtime" -maxdepth 1 -type s -name 'wayland-*' -printf '%f\n' |
            head -n1)
        [ -n "$SWAYSOCK" ] && [ -n "$WAYLAND_DISPLAY" ] &&
            "${run_as[@]}" env SWAYSOCK="$SWAYSOCK" swaymsg -t get_version >/dev/null
    }
    if ! within 30 sway_up; then
        { echo "startup.sh: sway did not start:"; tail -n5 "$work/sway.log"; } >>"$work/errors"
        exit 1
    fi
    export SWAYSOCK WAYLAND_DISPLAY QT_QPA_PLATFORM=wayland XDG_SESSION_TYPE=wayland
    probe_args=(--sway)
# One display for every run (it does not reset between them).
elif ! start_xvfb "$work" 1024x768; then
    { echo "startup.sh: Xvfb did not start:"; cat "$work/xvfb.log"; } >>"$work/errors"
    exit 1
fi
# After the display: the launcher names its bus on the root window.
if [ "$buses" = real ] && ! real_buses "$work" 2>>"$work/errors"; then
    echo "startup.sh: the buses did not start" >>"$work/errors"
    exit 1
fi

# How long each window stays up after its first frame, so the peak covers it in use.
hold_ms=300

measure() { # round, name, command...
    local round=$1 name=$2
    shift 2
    local line
    if ! line=$("${run_as[@]}" "$probe" "${probe_args[@]}" "$hold_ms" "$@" 2>>"$work/errors"); then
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

if [ -n "${AGAINST:-}" ]; then against="$AGAINST"; else against="the plain window"; fi
echo "rounds: $reps, alternating, against $against; theme: $theme; buses: $buses"
echo "machine: $(nproc) CPUs ($(nproc --all) in all), $(uname -srm); load average before $load_before, after $load_after"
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
