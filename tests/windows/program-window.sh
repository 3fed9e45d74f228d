# The program's window under Wine, driven with xdotool on the session's display; sourced
# after tests/support/display.sh (within).

# Waits for the window and gives it the focus; says why and returns 1 where it cannot.
focus_program_window() {
    local main
    program_window() { xdotool search --onlyvisible --name '^Tallyfold v\.1\.0$' | head -n1 | grep .; }
    within 60 program_window >/dev/null || { echo "the program's window did not appear"; return 1; }
    main=$(program_window)
    xdotool windowactivate --sync "$main" >/dev/null 2>&1 || xdotool windowfocus --sync "$main" ||
        { echo "cannot focus the program's window"; return 1; }
    sleep 0.3
}

# The typical run: name disc, Start 1, End 3, Size raised to 2 with Up, Enter.
type_typical_run() {
    focus_program_window || return 1
    xdotool type --delay 60 disc
    xdotool key --delay 60 Tab Tab
    xdotool type --delay 60 1
    xdotool key --delay 60 Tab
    xdotool type --delay 60 3
    xdotool key --delay 60 Tab Up Return
}
