# Name disc, no extension, start 1, end 3, digits raised to 2 with Up, then Enter.
run_scenario() {
    enter_typical_run
    ends_with_zero
    created "disc01 disc02 disc03 "
}
