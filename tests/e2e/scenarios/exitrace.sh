# Esc, with Qt's Wayland event thread held at the end where a busy machine now and then
# holds it (exit-race.cpp, preloaded): the program still ends, with 0, and the hook saw
# the thread it holds, so that a Qt where it would not fails here.
setup_scenario() {
    [ -n "${E2E_EXIT_RACE:-}" ] || fail "E2E_EXIT_RACE names exit-race.so (the e2e_exit_race target)"
    # Where the program, run as another user, can read it.
    cp "$E2E_EXIT_RACE" "$work/exit-race.so" && chmod 755 "$work/exit-race.so" ||
        fail "cannot copy $E2E_EXIT_RACE"
    wrap=(env LD_PRELOAD="$work/exit-race.so")
}
run_scenario() {
    type_text disc
    keys Escape
    ends_with_zero
    created ""
    grep -q '^exit-race: watching' "$work/app.log" ||
        fail "exit-race.so did not see the program's Wayland connection"
    grep -q "^exit-race: Qt's Wayland event thread waits" "$work/app.log" ||
        fail "exit-race.so did not see Qt's Wayland event thread wait: it could hold nothing"
}
