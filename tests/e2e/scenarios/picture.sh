# For the docs (docs/desktops.sh): the window as it opens, once drawn, into OUT.png. The
# caret blinks: of the pictures over a blink, the one without it (the fewest colours in the
# name field), as docs/window.png has it.
run_scenario() {
    [ -n "$picture_out" ] || fail "picture needs OUT.png"
    can_picture "the window" || skip "$no_picture"
    picture "$main" 1 "$work/drawn.png"
    local fewest="" colours try
    for ((try = 0; try < 15; try++)); do
        sleep 0.1
        take_picture "$main" "$work/try.png" || fail "cannot take a picture of the window"
        colours=$(convert "$work/try.png" -crop 120x25+20+35 -format %k info:)
        if [ -z "$fewest" ] || [ "$colours" -lt "$fewest" ]; then
            fewest=$colours
            cp "$work/try.png" "$work/picture.png"
        fi
    done
    cp "$work/picture.png" "$picture_out" || fail "cannot write $picture_out"
    keys Escape
    ends_with_zero
}
