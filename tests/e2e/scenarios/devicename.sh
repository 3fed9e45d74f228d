# A name Windows takes for a device ("NUL.1", the number after the empty extension):
# there one box each and nothing made; elsewhere ordinary names.
run_scenario() {
    type_text NUL
    keys Tab Tab
    type_text 1
    keys Tab
    type_text 2
    keys Tab Tab Down Return
    if [ "$desktop" = wine ]; then
        dismiss_boxes 2
        ends_with_zero
        created ""
    else
        ends_with_zero
        created "NUL.1 NUL.2 "
    fi
}
