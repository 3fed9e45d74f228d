# Both boxes, the error box and then the error handler's, belong to the window: transient
# for it (WM_TRANSIENT_FOR, on Wayland xdg_toplevel.set_parent); on X11, with no window
# manager to place them, modal and centred on the screen.
check_box() { # BOX WHAT
    local owner
    owner=$(window_parent "$1")
    [ "$owner" = "$main" ] || fail "the $2 is transient for '${owner:-nothing}', not the window $main"
    if [ "$desktop_x11" = no ]; then
        not_here "the $2 modal and centred: Qt's Wayland client gives no modal hint (6.8 speaks no xdg-dialog either), and the compositor places windows"
        return
    fi
    window_modal "$1" || fail "the $2 is not modal"
    local size place
    size=$(window_size "$1") place=$(window_place "$1")
    local dx=$((2 * ${place%,*} + ${size%x*} - ${screen%x*})) dy=$((2 * ${place#*,} + ${size#*x} - ${screen#*x}))
    [ "${dx#-}" -le 2 ] && [ "${dy#-}" -le 2 ] || fail "the $2 at $place is not centred"
}
run_scenario() {
    mkdir "$base/disc02"
    enter_typical_run
    box=$(new_window '^Error$') || stuck "no error box"
    check_box "$box" "error box"
    dismiss "$box"
    ends_with_zero
    start "$base"
    type_text x
    keys Tab Tab minus Tab
    box=$(new_window '^Tallyfold v\.1\.0$' "$main") || stuck "no conversion error box"
    check_box "$box" "error handler's box"
    dismiss "$box"
    within 60 count_named '^Tallyfold v\.1\.0$' 1 || stuck "the box stayed"
    give_focus "$main" || stuck "the window did not get the keyboard back"
    keys Escape
    ends_with_zero
}
