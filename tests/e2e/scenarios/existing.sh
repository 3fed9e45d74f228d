# disc02 exists: one box after disc01, disc03 only once it is dismissed.
run_scenario() {
    mkdir "$base/disc02"
    enter_typical_run
    box=$(new_window '^Error$') || stuck "no error box"
    count_named '^Error$' 1 || fail "more than one box"
    [ -d "$base/disc01" ] || fail "disc01 was not made before the box"
    [ ! -e "$base/disc03" ] || fail "disc03 was made while the box was up"
    dismiss "$box"
    # A second box would keep the program from ending.
    ends_with_zero
    created "disc01 disc02 disc03 "
}
