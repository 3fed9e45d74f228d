# Start 0 raised twice by Up, End by Page Up to 5, the number after the extension.
run_scenario() {
    type_text a
    keys Tab
    type_text txt
    keys Tab Up Up Tab Prior Tab Tab Down Return
    ends_with_zero
    created "a.txt2 a.txt3 a.txt4 a.txt5 "
}
