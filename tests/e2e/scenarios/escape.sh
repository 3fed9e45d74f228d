# Esc with a name typed: nothing is made.
run_scenario() {
    type_text disc
    keys Escape
    ends_with_zero
    created ""
}
