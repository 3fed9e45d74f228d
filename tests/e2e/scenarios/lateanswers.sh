# A compositor that answers a second late, as a loaded machine's did: every event reaches
# the program through wayland-delay.py, a second after the compositor sent it. disc02
# exists: one box, then the window goes once the directories are made. Neither the box nor
# the window may go before its last frame is answered (program_ended reads the protocol
# log), however late that comes.
setup_scenario() {
    wrap=(python3 "$here/wayland-delay.py" 1)
}
run_scenario() {
    mkdir "$base/disc02"
    [ "${#run_as[@]}" -eq 0 ] || chown 65534:65534 "$base/disc02"
    enter_typical_run
    box=$(new_window '^Error$') || stuck "no error box"
    dismiss "$box"
    ends_with_zero
    created "disc01 disc02 disc03 "
}
