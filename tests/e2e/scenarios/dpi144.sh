# Xft.dpi 144: 1.5 taken as it is, not rounded to 1 or 2.
scale=1.5
run_scenario() {
    [ "$(window_size "$main")" = 323x428 ] || fail "the window is $(window_size "$main"), not 323x428"
}
