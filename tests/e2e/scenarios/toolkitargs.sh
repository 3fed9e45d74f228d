# The toolkit's own options are base directories like any other argument: the window
# looks as without them, and the last one names where the series goes.
starts=self
run_scenario() {
    can_picture "the window with and without the options" || skip "$no_picture"
    start "$base"
    picture "$main" 1 "$work/plain.png"
    stop
    base="$work/-reverse"
    new_base "$base"
    cd "$work" || fail "cannot enter $work"
    start -platform offscreen -style windows -reverse
    picture "$main" 1 "$work/options.png"
    local differ
    differ=$(compare -metric AE "$work/plain.png" "$work/options.png" null: 2>&1)
    [ "$differ" = 0 ] || fail "the options changed $differ pixels of the window"
    enter_typical_run
    ends_with_zero
    created "disc01 disc02 disc03 "
}
