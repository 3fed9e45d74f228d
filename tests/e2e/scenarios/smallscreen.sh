# 200 % on 1024x768: at its stored place the window would run off the bottom, so it opens
# moved up and left just enough to be whole, and works there.
screen=1024x768
scale=2
run_scenario() {
    [ "$(window_size "$main")" = 430x570 ] || fail "the window is $(window_size "$main")"
    [ "$(window_place "$main")" = 594,198 ] ||
        fail "the window at $(window_place "$main") is not just inside 1024x768"
    enter_typical_run
    ends_with_zero
    created "disc01 disc02 disc03 "
}
