# QT_SCALE_FACTOR=2 doubles the layout's 215 x 285.
setup_scenario() { export QT_SCALE_FACTOR=2; }
run_scenario() {
    [ "$(window_size "$main")" = 430x570 ] || fail "the window is $(window_size "$main"), not 430x570"
}
