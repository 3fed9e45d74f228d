# Without a display the program says so in one line and exits with an error, not by a signal.
display=no
run_scenario() {
    env -u DISPLAY -u WAYLAND_DISPLAY "$exe" "$base" >"$work/app.log" 2>&1
    local rc=$?
    [ "$rc" -ne 0 ] || fail "started without a display and exited with 0"
    [ "$rc" -lt 128 ] || fail "died by signal $((rc - 128)) instead of exiting"
    [ "$(wc -l <"$work/app.log")" -eq 1 ] || fail "expected one line on stderr"
    grep -q "needs a graphical display" "$work/app.log" || fail "no clear message"
}
