# A session bus that takes the connection and never answers: the window comes up all the
# same, while the bus is still silent, without the screen-reader bridge; one line says
# why, and the program works.
starts=self
silent_variable=DBUS_SESSION_BUS_ADDRESS
silent_which="the session bus"
run_scenario() {
    command -v python3 >/dev/null || skip "python3 is missing (scripts/bootstrap installs it)"
    python3 "$here/silent-bus.py" "$work/silent-bus" &
    silent_pid=$!
    trap 'kill "$silent_pid" 2>/dev/null; wait "$silent_pid" 2>/dev/null; cleanup' EXIT
    within 60 test -S "$work/silent-bus" || fail "the silent bus did not start"
    chmod 777 "$work/silent-bus" # for nobody too, who runs the program under sway as root
    export "$silent_variable=unix:path=$work/silent-bus"
    start "$base"
    kill -0 "$silent_pid" 2>/dev/null || fail "the silent bus went before the window came"
    [ "$(program_output | wc -l)" -eq 1 ] || fail "expected one line on stderr"
    program_output |
        grep -qx "tallyfold: $silent_which (unix:path=$work/silent-bus) does not answer; starting without the screen-reader bridge" ||
        fail "not the line that says why"
    enter_typical_run
    ends_with_zero
    created "disc01 disc02 disc03 "
}
