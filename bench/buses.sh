# shellcheck shell=bash disable=SC2034,SC2154
# Sourced by the start-up benchmarks: the buses of a desktop session, the run's own.
# real_buses WORK starts a session bus (dbus-daemon's session type, whose one service is
# AT-SPI's bus launcher) and asks it for the accessibility bus, as a desktop's start does:
# the launcher comes up, starts its bus, registers as org.a11y.Bus and, where DISPLAY is
# set, names its bus in the root window's AT_SPI_BUS property. It exports
# DBUS_SESSION_BUS_ADDRESS and sets session_bus and accessibility_bus. With run_as set
# (an array, e.g. setpriv to nobody under sway) the buses are that user's.
# end_buses ends, by their ids, every process connected to those buses (the launcher, its
# bus, AT-SPI's registry, whatever a bus started), then the session bus.
# slow_bus WORK NAME SECONDS TARGET starts bench/slow-bus.py: a socket WORK/NAME that waits
# SECONDS after each connection before it passes it on to the bus at TARGET (a path); its
# address in slow_bus_address.
# platform_theme THEME (bare, gtk3, kde or sway) sets what a program of that desktop starts
# with: Qt's GTK theme (GNOME, XFCE), or Qt's own KDE theme with the colours a Plasma session
# keeps in kdeglobals (XDG_CONFIG_HOME's); nothing for the others.
# become_reaper "$@", first thing in a script: the script runs again as the process its
# orphans come back to (PR_SET_CHILD_SUBREAPER), so that what a bus starts detached (AT-SPI's
# launcher) is its child: reaped, not left a zombie, when it ends. end_children ends, by their
# ids, the children still there when the script ends.
become_reaper() {
    [ -z "${TALLYFOLD_BENCH_REAPER:-}" ] || return 0
    local python=/usr/bin/python3
    [ -x "$python" ] || python=python3
    TALLYFOLD_BENCH_REAPER=1 exec "$python" -c 'import ctypes, os, sys
if ctypes.CDLL(None).prctl(36, 1, 0, 0, 0) != 0:
    sys.exit("cannot take the orphans of the run")
os.execv("/bin/bash", ["bash"] + sys.argv[1:])' "$0" "$@"
}

end_children() {
    local pid
    for pid in $(ps -o pid= --ppid "$$"); do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
}

platform_theme() {
    case "$1" in
    gtk3)
        [ -e "$(qtpaths6 --plugin-dir 2>/dev/null)/platformthemes/libqgtk3.so" ] ||
            { echo "Qt's GTK theme is missing (qt6-gtk-platformtheme)" >&2; return 1; }
        export QT_QPA_PLATFORMTHEME=gtk3 XDG_CURRENT_DESKTOP=GNOME
        ;;
    kde)
        export XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5
        cp "$(dirname "${BASH_SOURCE[0]}")/../tests/e2e/kde/breeze.kdeglobals" "$XDG_CONFIG_HOME/kdeglobals"
        ;;
    esac
}

bus_daemon_pid=""
session_bus=""
accessibility_bus=""
slow_bus_pids=()

real_buses() {
    local work=$1
    command -v dbus-daemon >/dev/null && command -v dbus-send >/dev/null ||
        { echo "the real buses need dbus-daemon and dbus-send (scripts/bootstrap installs dbus)" >&2; return 1; }
    [ -x /usr/libexec/at-spi-bus-launcher ] ||
        { echo "the real buses need AT-SPI's bus launcher (scripts/bootstrap installs at-spi2-core)" >&2; return 1; }
    mkdir -p "$work/bus/services"
    # Only the launcher, as the system's service file starts it: no other service of the
    # machine comes up on the run's bus.
    printf '%s\n' '[D-BUS Service]' 'Name=org.a11y.Bus' 'Exec=/usr/libexec/at-spi-bus-launcher' \
        >"$work/bus/services/org.a11y.Bus.service"
    cat >"$work/bus/session.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:path=$XDG_RUNTIME_DIR/bus</listen>
  <auth>EXTERNAL</auth>
  <servicedir>$work/bus/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
    chmod -R a+rX "$work/bus"
    # The launcher reads its settings without dconf.
    "${run_as[@]}" env GSETTINGS_BACKEND=memory dbus-daemon --config-file="$work/bus/session.conf" \
        --nofork --nosyslog --print-address=3 3>"$work/bus/address" >"$work/bus/log" 2>&1 &
    bus_daemon_pid=$!
    local i
    for i in $(seq 100); do [ -s "$work/bus/address" ] && break; sleep 0.1; done
    [ -s "$work/bus/address" ] || { echo "dbus-daemon did not start: $(cat "$work/bus/log")" >&2; return 1; }
    session_bus=$(head -n1 "$work/bus/address")
    export DBUS_SESSION_BUS_ADDRESS="$session_bus"
    accessibility_bus=$("${run_as[@]}" dbus-send --bus="$session_bus" --print-reply=literal \
        --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress | tr -d ' ')
    [ -n "$accessibility_bus" ] || { echo "no accessibility bus from AT-SPI's launcher" >&2; return 1; }
    if [ -n "${DISPLAY:-}" ]; then
        for i in $(seq 100); do
            xprop -root AT_SPI_BUS 2>/dev/null | grep -qF "\"$accessibility_bus\"" && return 0
            sleep 0.05
        done
        echo "AT-SPI's launcher did not name its bus on the root window" >&2
        return 1
    fi
}

# ADDRESS: the process ids of the connections on that bus, its daemon's first.
bus_pids() {
    local name
    for name in org.freedesktop.DBus $("${run_as[@]}" dbus-send --bus="$1" --print-reply=literal \
        --dest=org.freedesktop.DBus / org.freedesktop.DBus.ListNames 2>/dev/null); do
        case "$name" in
        org.freedesktop.DBus | :*)
            "${run_as[@]}" dbus-send --bus="$1" --print-reply=literal --dest=org.freedesktop.DBus / \
                org.freedesktop.DBus.GetConnectionUnixProcessID "string:$name" 2>/dev/null |
                awk '{ print $2 }'
            ;;
        esac
    done | awk 'NF && !seen[$1]++'
}

end_buses() {
    local pids=() pid i
    for pid in "${slow_bus_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    slow_bus_pids=()
    if [ -n "$bus_daemon_pid" ]; then
        [ -z "$accessibility_bus" ] || mapfile -t -O "${#pids[@]}" pids < <(bus_pids "$accessibility_bus")
        mapfile -t -O "${#pids[@]}" pids < <(bus_pids "$session_bus")
    fi
    for pid in "${pids[@]}"; do
        [ "$pid" = "$bus_daemon_pid" ] || kill "$pid" 2>/dev/null || true
    done
    # Not children of this shell: watched until they are gone.
    for pid in "${pids[@]}"; do
        [ "$pid" != "$bus_daemon_pid" ] || continue
        for i in $(seq 50); do [ -e "/proc/$pid" ] || break; sleep 0.1; done
        [ ! -e "/proc/$pid" ] || kill -KILL "$pid" 2>/dev/null || true
    done
    if [ -n "$bus_daemon_pid" ]; then
        kill "$bus_daemon_pid" 2>/dev/null || true
        wait "$bus_daemon_pid" 2>/dev/null || true
    fi
    bus_daemon_pid="" session_bus="" accessibility_bus=""
}

slow_bus() {
    local work=$1 name=$2 seconds=$3 target=$4
    # Debian's python, which nobody can run, whatever python3 comes first on PATH.
    local python=/usr/bin/python3
    [ -x "$python" ] || python=python3
    "${run_as[@]}" "$python" "$(dirname "${BASH_SOURCE[0]}")/slow-bus.py" "$seconds" "$work/$name" \
        "$target" &
    slow_bus_pids+=($!)
    local i
    for i in $(seq 100); do [ -S "$work/$name" ] && break; sleep 0.1; done
    [ -S "$work/$name" ] || { echo "the slow bus $name did not start" >&2; return 1; }
    slow_bus_address="unix:path=$work/$name"
}
