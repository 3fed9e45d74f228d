# Leaving Start with typed text that is no number: one box, the window stays.
run_scenario() {
    type_text disc
    keys Tab Tab
    type_text 5
    keys BackSpace minus Tab
    box=$(new_window '^Tallyfold v\.1\.0$' "$main") || stuck "no conversion error box"
    dismiss "$box"
    within 60 count_named '^Tallyfold v\.1\.0$' 1 || stuck "the box stayed"
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended with the box"
    give_focus "$main" || stuck "the window did not get the keyboard back"
    keys Escape
    ends_with_zero
    created ""
}
