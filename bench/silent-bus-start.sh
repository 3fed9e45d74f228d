#!/usr/bin/env bash
# Start-up with a bus that takes the connection and never answers, against the same start
# with no bus at all: time from exec to the window mapped and to its first painted frame,
# for a silent session bus and for a silent accessibility bus. Each round runs the program
# three ways on one Xvfb display, in an order that turns round by round, and gives one ratio
# silent/none per figure; the run prints min / median / max of those ratios with the
# absolute medians beside them. What the probe's time limit costs a start is the figure;
# the end-to-end rows bus-ROW (tests/e2e/scenarios/bus.sh) only check that the window comes.
#   bench/silent-bus-start.sh [ROUNDS]     (default 31; BUILD=build/bench)
# SLOW=SECONDS,...: in place of the silent buses, the buses of a desktop session
# (bench/buses.sh) with the session bus slowed by each delay in turn (bench/slow-bus.py: the
# answer to each connection's authentication comes that much later), against the same buses
# unslowed; for the program, the program without its bus guard (tallyfold_probe_off) and the
# plain window (plain_window), each round running every one of them in an order that turns.
# It prints what each delay adds to each, and its ratio to the delay itself: 1 where a
# start waits for the slow bus once, 2 where it waits twice.
#   SLOW=0.2,0.5,0.9 bench/silent-bus-start.sh 21
# THEME=bare (default), gtk3 or kde: the platform theme they start under (bench/startup.sh).
# PROGRAM=PROGRAM: that build of the program in place of BUILD's.
# The figures scatter less on fixed CPUs: taskset -c 0,1 bench/silent-bus-start.sh
# Needs the bench build: cmake --preset bench && cmake --build --preset bench
# Every process it starts ends before it returns; its HOME, XDG dirs and TMPDIR go with it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/bench/buses.sh"
become_reaper "$@"
build="${BUILD:-$root/build/bench}"
reps="${1:-31}"
case "$reps" in '' | *[!0-9]* | 0) echo "usage: bench/silent-bus-start.sh [ROUNDS]" >&2; exit 2 ;; esac

program="${PROGRAM:-$build/app/tallyfold}"
probe="$build/bench/map_probe"
slow="${SLOW:-}"
case "$slow" in '' | *[!0-9.,]* | *,,* | ,* | *,) [ -z "$slow" ] ||
    { echo "silent-bus-start.sh: SLOW is a list of seconds, e.g. 0.2,0.5,0.9" >&2; exit 2; } ;; esac
sides=("program $program")
[ -z "$slow" ] || sides+=("probe_off $build/bench/tallyfold_probe_off" "plain $build/bench/plain_window")
for f in "$probe" $(printf '%s\n' "${sides[@]}" | cut -d' ' -f2); do
    [ -x "$f" ] || { echo "silent-bus-start.sh: $f is not built (see the header of this script)" >&2; exit 2; }
done
for tool in Xvfb python3; do
    command -v "$tool" >/dev/null || { echo "silent-bus-start.sh: $tool is missing (scripts/bootstrap)" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tallyfold-silent-bus.XXXXXX")
xvfb_pid=""
bus_pid=""
run_as=()
cleanup() {
    local status=$? pid
    end_buses
    for pid in "$bus_pid" "$xvfb_pid"; do
        [ -z "$pid" ] || { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }
    done
    end_children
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
unset WAYLAND_DISPLAY QT_QPA_PLATFORM AT_SPI_BUS_ADDRESS XDG_CURRENT_DESKTOP QT_QPA_PLATFORMTHEME \
    NO_AT_BRIDGE QT_LINUX_ACCESSIBILITY_ALWAYS_ON QT_ACCESSIBILITY QT_STYLE_OVERRIDE GTK_THEME \
    XDG_SESSION_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION KDE_SESSION_VERSION GNOME_DESKTOP_SESSION_ID
theme="${THEME:-bare}"
case "$theme" in bare | gtk3 | kde) ;; *) echo "silent-bus-start.sh: THEME is bare, gtk3 or kde" >&2; exit 2 ;; esac
platform_theme "$theme" || exit 2

. "$root/tests/support/display.sh"
if ! start_xvfb "$work" 1024x768; then
    { echo "silent-bus-start.sh: Xvfb did not start:"; cat "$work/xvfb.log"; } >>"$work/errors"
    exit 1
fi
if [ -n "$slow" ]; then
    # After the display: the launcher names its bus on the root window.
    real_buses "$work" 2>>"$work/errors" || { echo "silent-bus-start.sh: the buses did not start" >>"$work/errors"; exit 1; }
    bus_path=${session_bus#unix:path=}
    bus_path=${bus_path%%,*}
    ways=("working $session_bus")
    IFS=, read -r -a delays <<<"$slow"
    for d in "${delays[@]}"; do
        slow_bus "$work" "slow-$d" "$d" "$bus_path" 2>>"$work/errors" || exit 1
        ways+=("$d $slow_bus_address")
    done
    runs=()
    for side in "${sides[@]}"; do
        for way in "${ways[@]}"; do runs+=("${side%% *} ${way%% *} ${way#* } ${side#* }"); done
    done
    measure_slow() { # round, side, way, session bus, command
        local line
        if ! line=$(env DBUS_SESSION_BUS_ADDRESS="$4" "$probe" 100 "$5" "$work/base" 2>>"$work/errors"); then
            echo "silent-bus-start.sh: round $1, $2 on the $3 bus failed" >>"$work/errors"
            exit 1
        fi
        echo "$1 $2:$3 $line" >>"$work/samples"
    }
    for run in "${runs[@]}"; do measure_slow 0 $run; done
    : >"$work/samples"
    load_before=$(cut -d' ' -f1-3 /proc/loadavg)
    n=${#runs[@]}
    for i in $(seq "$reps"); do
        for k in $(seq 0 $((n - 1))); do measure_slow "$i" ${runs[(i + k) % n]}; done
    done
    load_after=$(cut -d' ' -f1-3 /proc/loadavg)
    # Per round and side: what each delay added over the working bus, and that over the delay.
    awk -v delays="$slow" -v sides="$(printf '%s\n' "${sides[@]}" | cut -d' ' -f1 | tr '\n' ' ')" '
        { for (f = 3; f <= NF; ++f) { split($f, kv, "="); v[$1, $2, kv[1]] = kv[2] } rounds[$1] = 1 }
        END {
            nd = split(delays, ds, ","); ns = split(sides, ss, " ")
            split("map_ms paint_ms", figs, " ")
            for (r in rounds) for (k = 1; k <= 2; ++k) for (s = 1; s <= ns; ++s) {
                w = v[r, ss[s] ":working", figs[k]]
                print figs[k] "/" ss[s] "/working", w
                for (d = 1; d <= nd; ++d) {
                    x = v[r, ss[s] ":" ds[d], figs[k]] - w
                    print figs[k] "/" ss[s] "/" ds[d] "/extra", x
                    print figs[k] "/" ss[s] "/" ds[d] "/times", x / (ds[d] * 1000)
                }
            }
        }' "$work/samples" >"$work/values"
    stats() { # median and its 95 % interval (as bench/startup.sh)
        grep "^$1 " "$work/values" | cut -d' ' -f2 | sort -g |
            awk '{ v[NR] = $1 }
                END {
                    k = int((NR - 1.96 * sqrt(NR)) / 2); if (k < 1) k = 1
                    printf "%s %s %s\n", v[int((NR + 1) / 2)], v[k], v[NR + 1 - k]
                }'
    }
    echo "rounds: $reps, order turning; theme: $theme; buses: a desktop session's, the session bus slowed by $slow s"
    echo "machine: $(nproc) CPUs ($(nproc --all) in all), $(uname -srm); load average before $load_before, after $load_after"
    printf "%-34s %-6s %26s %22s   %s\n" "figure, side" delay "extra ms (95 % interval)" \
        "extra / delay" "working bus, median"
    for fig in map_ms paint_ms; do
        case $fig in
            map_ms) label="window mapped" ;;
            paint_ms) label="first painted frame" ;;
        esac
        for side in "${sides[@]}"; do
            side=${side%% *}
            read -r wmed _ _ < <(stats "$fig/$side/working")
            for d in "${delays[@]}"; do
                read -r emed elo ehi < <(stats "$fig/$side/$d/extra")
                read -r tmed tlo thi < <(stats "$fig/$side/$d/times")
                printf "%-34s %-6s %8.1f (%7.1f to %7.1f) %6.2f (%.2f to %.2f)   %.1f ms\n" \
                    "$label, $side" "$d s" "$emed" "$elo" "$ehi" "$tmed" "$tlo" "$thi" "$wmed"
            done
        done
    done
    exit 0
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

echo "rounds: $reps, order turning; theme: $theme; machine: $(nproc) CPUs, $(uname -srm)"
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
