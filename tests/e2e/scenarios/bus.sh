# Start-up on a session bus and an accessibility bus that misbehave, or work: one row of
# the table below each, run as bus-ROW. Every row gives the window while the misbehaving
# bus is still there and silent, one line on stderr naming the bus that does not answer
# (none when all work), a working typical run and exit 0; where the accessibility bus
# works, the program is on it (its screen-reader bridge); where the session bus works, the
# program is on it once, but under GTK's theme, whose libraries connect too. How long the window took is
# printed, not judged. The misbehaving buses are fake-buses.py's; the working ones are
# dbus-daemon and, found through the session bus, AT-SPI's own bus launcher.
#
# session: a fake-buses.py kind; tcpclosed,silent: a TCP port where nothing listens, then a
#   silent unix socket; absent: nothing at its address; working: dbus-daemon; none: no
#   address in the environment and no bus in the runtime directory, where the program
#   starts no bus of its own (libdbus's autolaunch): it leaves no ~/.dbus and no process.
# accessibility: -: AT_SPI_BUS_ADDRESS unset, and no bus to find; silent: AT_SPI_BUS_ADDRESS
#   names a silent bus; working: it names the AT-SPI bus of another, working session bus;
#   found: unset, AT-SPI's bus found through the session bus; found,stopped: that bus's
#   daemon stopped (SIGSTOP); root,silent and root,working: unset, and the X11 root
#   window's AT_SPI_BUS names a silent bus, or the AT-SPI bus of another session bus (as
#   it does for a program run as root or over ssh -X); a Wayland client reads no root
#   window, so there these are rows without that bus.
# says: the bus the line on stderr names, or -.
rows='
row                   session           accessibility  says
sessionsilent         silent            -              session
queuefull             queuefull         -              session
bytes                 bytes             -              session
okguid                okguid            -              session
tcpfirst              tcpclosed,silent  -              session
tcpsilent             tcpsilent         -              session
atspisilent           absent            silent         accessibility
sessionsilent-atspiok silent            working        session
atspistopped          working           found,stopped  accessibility
healthy               working           found          -
rootsilent            working           root,silent    accessibility
nobus                 none              -              -
nobus-root            none              root,working   -
'
starts=self # once its buses are there

bus_pids=()    # what this scenario started, ended with it
bus_stopped=() # stopped, to be continued first
scenario_stop() {
    local pid
    for pid in "${bus_stopped[@]}"; do kill -CONT "$pid" 2>/dev/null; done
    for pid in "${bus_pids[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${bus_pids[@]}"; do wait "$pid" 2>/dev/null; done
}

fake_buses="$here/fake-buses.py"
# Debian's python, which nobody can run, whatever python3 comes first on PATH.
python=/usr/bin/python3
[ -x "$python" ] || python=$(command -v python3) || python=""

# NAME KIND: a fake bus, the program's user's (nobody's under sway as root); its address
# in bus_address. Not in a "$(...)": the bus would keep it open.
fake_bus() {
    local where="$XDG_RUNTIME_DIR/$1"
    # A source tree the bus's user cannot reach (a private temp dir, root's home): a copy.
    if ! "${run_as[@]}" test -r "$fake_buses"; then
        install -m 644 "$fake_buses" "$work/fake-buses.py" || fail "cannot copy $fake_buses"
        fake_buses="$work/fake-buses.py"
    fi
    "${run_as[@]}" "$python" "$fake_buses" "$2" "$where" &
    bus_pids+=($!)
    silent_pids+=($!)
    within 60 test -e "$where" || fail "the fake bus $1 ($2) did not start"
    case "$2" in
    tcp*) bus_address="tcp:host=127.0.0.1,port=$(cat "$where")" ;;
    *) bus_address="unix:path=$where" ;;
    esac
}

# NAME: a working bus of dbus-daemon's own session configuration, which also starts AT-SPI's
# bus launcher when asked for it; its address in bus_address.
working_bus() {
    mkdir -p "$work/bus-home" && chmod 777 "$work/bus-home"
    "${run_as[@]}" env HOME="$work/bus-home" dbus-daemon --session --nofork --nosyslog \
        --address="unix:path=$XDG_RUNTIME_DIR/$1" --print-address=3 \
        3>"$work/$1.address" >>"$work/buses.log" 2>&1 &
    bus_pids+=($!)
    within 60 test -s "$work/$1.address" || fail "dbus-daemon did not start: $(cat "$work/buses.log")"
    bus_address=$(head -n1 "$work/$1.address")
}

on_bus() { "${run_as[@]}" dbus-send --bus="$1" --print-reply=literal "${@:2}"; }
pid_on_bus() { # ADDRESS NAME: the process behind a name on that bus
    on_bus "$1" --dest=org.freedesktop.DBus / org.freedesktop.DBus.GetConnectionUnixProcessID \
        "string:$2" | awk '{ print $2 }'
}
# True when the program is one of the applications AT-SPI's registry on the bus at ADDRESS
# lists: its bridge is on, where a screen reader finds it.
program_on_bus() {
    local name
    for name in $(on_bus "$1" --dest=org.a11y.atspi.Registry /org/a11y/atspi/accessible/root \
        org.a11y.atspi.Accessible.GetChildren 2>/dev/null); do
        case "$name" in :*) [ "$(pid_on_bus "$1" "$name" 2>/dev/null)" = "$app_pid" ] && return 0 ;; esac
    done
    return 1
}
# True where Qt starts with its GTK theme: asked for, or the desktop's (as Qt picks it).
gtk_theme() {
    case "${QT_QPA_PLATFORMTHEME:-}" in
    gtk3) return 0 ;;
    '') case ":${XDG_CURRENT_DESKTOP:-}:" in *:GNOME:* | *:XFCE:* | *:X-Cinnamon:* | *:MATE:* | *:Unity:*) return 0 ;; esac ;;
    esac
    return 1
}
# ADDRESS: how many connections the program has on that bus.
connections_of_program() {
    local name count=0
    for name in $(on_bus "$1" --dest=org.freedesktop.DBus / org.freedesktop.DBus.ListNames); do
        case "$name" in :*) [ "$(pid_on_bus "$1" "$name" 2>/dev/null)" = "$app_pid" ] && count=$((count + 1)) ;; esac
    done
    echo "$count"
}

# SESSION: AT-SPI's bus, as a desktop has it: the launcher started by the session bus at
# SESSION; its address in bus_address and its daemon's process in bus_daemon.
atspi_bus() {
    bus_address=$(on_bus "$1" --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress |
        tr -d ' ') && [ -n "$bus_address" ] || fail "no accessibility bus from the launcher"
    local launcher
    launcher=$(pid_on_bus "$1" org.a11y.Bus) && bus_daemon=$(pid_on_bus "$bus_address" org.freedesktop.DBus) &&
        [ -n "$launcher" ] && [ -n "$bus_daemon" ] || fail "no launcher or accessibility bus daemon"
    bus_pids+=("$bus_daemon" "$launcher")
}

run_scenario() {
    local session accessibility says
    read -r _ session accessibility says <<<"$row_line"
    [ -n "$python" ] || skip "python3 is missing (scripts/bootstrap installs it)"
    if [ "$session" = working ] || [ "$accessibility" = working ] || [ "$accessibility" = root,working ]; then
        command -v dbus-daemon >/dev/null || skip "dbus-daemon is missing (scripts/bootstrap installs dbus)"
        command -v dbus-send >/dev/null || skip "dbus-send is missing (scripts/bootstrap installs dbus)"
    fi
    case "$accessibility" in found* | working | root,working)
        [ -e /usr/share/dbus-1/services/org.a11y.Bus.service ] ||
            skip "AT-SPI's bus launcher is missing (scripts/bootstrap installs at-spi2-core)"
        ;;
    esac

    local session_address accessibility_address="" bus_address bus_daemon silent_pids=()
    case "$session" in
    absent) session_address="unix:path=$work/no-session-bus" ;;
    none) session_address="" ;;
    working) working_bus session-bus && session_address=$bus_address ;;
    tcpclosed,silent)
        fake_bus closed tcpclosed && session_address="$bus_address;"
        fake_bus session-bus silent && session_address+=$bus_address
        ;;
    *) fake_bus session-bus "$session" && session_address=$bus_address ;;
    esac
    if [ "$session" = none ]; then
        unset DBUS_SESSION_BUS_ADDRESS
        [ ! -e "$XDG_RUNTIME_DIR/bus" ] || fail "a bus in the runtime directory"
    else
        export DBUS_SESSION_BUS_ADDRESS="$session_address"
    fi
    unset AT_SPI_BUS_ADDRESS
    # The root window is there for an X11 client alone.
    local x11_root=no
    [ -n "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && x11_root=yes
    case "$accessibility" in
    silent)
        fake_bus accessibility-bus silent && accessibility_address=$bus_address
        export AT_SPI_BUS_ADDRESS="$accessibility_address"
        ;;
    working)
        working_bus other-session-bus && atspi_bus "$bus_address"
        accessibility_address=$bus_address
        export AT_SPI_BUS_ADDRESS="$accessibility_address"
        ;;
    root,*)
        if [ "$accessibility" = root,silent ]; then
            fake_bus accessibility-bus silent && accessibility_address=$bus_address
        else
            working_bus other-session-bus && atspi_bus "$bus_address"
            accessibility_address=$bus_address
        fi
        if [ "$x11_root" = yes ]; then
            xprop -root -f AT_SPI_BUS 8s -set AT_SPI_BUS "$accessibility_address" ||
                fail "cannot set the root window's AT_SPI_BUS"
        else
            not_here "the root window's AT_SPI_BUS: a Wayland client reads none"
            says=-
        fi
        ;;
    found*)
        atspi_bus "$session_address" && accessibility_address=$bus_address
        if [ "$accessibility" = found,stopped ]; then
            kill -STOP "$bus_daemon" || fail "cannot stop the accessibility bus"
            bus_stopped+=("$bus_daemon")
        fi
        ;;
    esac

    # The bridge connects to every bus it finds, as with a screen reader on (Qt 6.4 on X11
    # does anyway, from the launcher's property on the root window; on Wayland not).
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    local started took pid before
    before=$(processes_of_home)
    started=$(date +%s%N)
    start "$base"
    took=$((($(date +%s%N) - started) / 1000000))
    echo "e2e $scenario ($desktop): the window came after $took ms"
    # Up while the misbehaving buses are still there, and the stopped daemon still stopped.
    for pid in "${silent_pids[@]}"; do
        kill -0 "$pid" 2>/dev/null || fail "a fake bus went before the window came"
    done
    for pid in "${bus_stopped[@]}"; do
        [ "$(awk '$1 == "State:" { print $2 }' "/proc/$pid/status")" = T ] ||
            fail "the accessibility bus ran again before the window came"
    done

    local want
    case "$says" in
    session)
        want="the session bus ($session_address) does not answer; starting without it"
        [ "$accessibility" = working ] || want+=" and without the screen-reader bridge"
        ;;
    accessibility)
        want="the accessibility bus ($accessibility_address) does not answer; starting without the screen-reader bridge"
        ;;
    esac
    if [ "$says" = - ]; then
        [ -z "$(program_output)" ] || fail "expected nothing on stderr"
    else
        [ "$(program_output | wc -l)" -eq 1 ] || fail "expected one line on stderr"
        program_output | grep -qxF "tallyfold: $want" || fail "not the line: tallyfold: $want"
    fi
    case "$accessibility,$x11_root" in working,* | found,yes | found,no | root,working,yes)
        within 60 program_on_bus "$accessibility_address" || fail "the program is not on the accessibility bus"
        ;;
    esac
    # The toolkit took the probe's session connection: the program is on that bus once.
    if [ "$session" = working ]; then
        if gtk_theme; then
            not_here "the program's connections to the session bus: GTK's libraries make their own"
        else
            local connections
            connections=$(connections_of_program "$session_address")
            [ "$connections" = 1 ] || fail "the program is on the session bus $connections times, not once"
        fi
    fi
    enter_typical_run
    ends_with_zero
    created "disc01 disc02 disc03 "
    if [ "$session" = none ]; then
        [ ! -e "$HOME/.dbus" ] || fail "the program left $HOME/.dbus: $(find "$HOME/.dbus")"
        # Seen twice, so that the scan's own commands do not count.
        local left seen
        seen=$(processes_of_home)
        sleep 0.5
        left=$(comm -12 <(echo "$seen") <(processes_of_home) | comm -13 <(echo "$before") -)
        [ -z "$left" ] || fail "the program left processes: $(ps -o pid=,args= -p "${left//$'\n'/,}")"
    fi
}

# The processes that run with the test's HOME, by pid.
processes_of_home() {
    local p
    for p in /proc/[0-9]*; do
        { tr '\0' '\n' <"$p/environ"; } 2>/dev/null | grep -qxF "HOME=$HOME" && echo "${p#/proc/}"
    done | sort
}
