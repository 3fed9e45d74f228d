# At twice the desktop's resolution (Xft.dpi 192, or an output scale of 2) the toolkit
# scales the layout's 215 x 285, fonts and all, and every control with it: halved, the
# picture is the one at 96 dpi but for the smoothing of the text.
scale=2
run_scenario() {
    [ "$(window_size "$main")" = 430x570 ] || fail "the window is $(window_size "$main"), not 430x570"
    can_picture "the window at 2x against the one at 1x" || passed
    picture "$main" 2 "$work/double.png"
    stop
    desktop_rescale 1
    start "$base"
    [ "$(window_size "$main")" = 215x285 ] || fail "at scale 1 the window is $(window_size "$main")"
    picture "$main" 1 "$work/single.png"
    convert "$work/double.png" -filter box -resize 50% "$work/halved.png"
    local rmse
    rmse=$(compare -metric RMSE "$work/single.png" "$work/halved.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/')
    echo "halved 2x picture against the 1x one: RMSE $rmse"
    awk -v e="$rmse" 'BEGIN { exit !(e < 0.05) }' || fail "the 2x window is not the 1x one scaled (RMSE $rmse)"
}
