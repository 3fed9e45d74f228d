# Eight stops each way lead back to the name, whose text a new entry replaces.
run_scenario() {
    type_text x
    keys Tab Tab Tab Tab Tab Tab Tab Tab
    type_text y
    keys shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab
    type_text dir
    # One stop back from the name is Cancel: Enter there creates nothing. Forward
    # again to the name and run.
    keys shift+Tab Tab Return
    ends_with_zero
    created "dir0 "
}
