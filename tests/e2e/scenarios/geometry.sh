# The client area is 215 x 285; the stored place is the window's outer corner.
run_scenario() {
    local size place
    size=$(window_size "$main")
    [ "$size" = 215x285 ] || fail "client area ${size:-unknown}"
    place=$(window_place "$main")
    if [ -z "$place" ]; then
        not_here "the window's place: a Wayland compositor places windows itself"
    elif [ "$desktop" = wine ]; then
        # Wine places the Windows frame there and maps only the client area, so the
        # client sits just inside that corner by the frame's border and title bar.
        local x=${place%,*} y=${place#*,}
        [ "$x" -ge 317 ] && [ "$x" -le 327 ] && [ "$y" -ge 134 ] && [ "$y" -le 184 ] ||
            fail "client area at $place, not inside the frame placed at 317,134"
    else
        # No window manager: no frame, the client area is at the stored place.
        [ "$place" = 317,134 ] || fail "window at $place"
    fi
    keys Escape
    ends_with_zero
}
