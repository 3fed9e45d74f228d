# End typed and Enter at once: the typed digits count.
run_scenario() {
    type_text run
    keys Tab Tab
    type_text 2
    keys Tab
    type_text 4
    keys Return
    ends_with_zero
    created "run2 run3 run4 "
}
