# A name Windows would make under another name ("disc1.x." as "disc1.x"): there one box
# each and nothing made; elsewhere ordinary names.
run_scenario() {
    type_text disc
    keys Tab
    type_text x.
    keys Tab
    type_text 1
    keys Tab
    type_text 2
    keys Return
    if [ "$desktop" = wine ]; then
        dismiss_boxes 2
        ends_with_zero
        created ""
    else
        ends_with_zero
        created "disc1.x. disc2.x. "
    fi
}
