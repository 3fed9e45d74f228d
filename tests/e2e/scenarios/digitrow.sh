# Keys that bear no digit are no digit keys, also where the keyboard's keymap puts them at
# codes of a keyboard's digit row; a key that bears one is, whatever it types. In Start,
# from its committed 0: Shift+3 typed ('#' where the keymap is the desktop's) and rubbed
# out, and Up takes the 0 back as typed. In End, from its committed 0: '-' typed and Up
# steps, no box; '.' typed and rubbed out, and Up steps as well.
symbols_on_digit_row=yes
run_scenario() {
    type_text n
    keys Tab Tab
    keys End shift+3 BackSpace Up
    keys Tab
    keys BackSpace minus Up
    keys End
    keys Left period BackSpace Up
    keys Return
    ends_with_zero
    created "n0 n1 "
}
