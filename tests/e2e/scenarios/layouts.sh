# The digit keys follow the keyboard's layout, one layout a row, run as layouts-ROW: a key
# that bears a digit is a digit key whatever it types, and one that bears none is none,
# also where a US keyboard has that symbol over a digit. The keys go by their places, xkb's
# key names (LFSH+AE05: Shift held), on a keyboard of that layout (use_layout, layout_keys).
#
# name: what the key a US keyboard has its n on types here, the base name (AB06).
# digit: keys that bear a digit and type no digit; each is typed into Start after its 0 and
#   rubbed out, and Up then takes the 0 back as typed. A key read as no digit steps instead.
# typed: KEY=D, a key that types the digit D on this layout: typed after End's 0, Up takes
#   the 0D typed, D; a keymap the toolkit did not get types something else.
# none: keys that bear no digit, each typed into Digits after its number and rubbed out: Up
#   steps from 1 each time. The caret goes to the text's end with Right: End would commit
#   the field's least value. A name in lower case is a keysym, pressed by the desktop's own
#   keyboard (keys), which may put it at a code where the layout has a digit: the virtual
#   row's wtype puts '-' and '.' at the codes of fr's & and é.
# A key as dead:KEY is a dead key, which types nothing and is not rubbed out: the key after
#   it ends the sequence.
rows='
row      model  layout  variant  name  digit                     typed        none
fr       pc105  fr      -        n     AE01,AE02,RALT+AE10       LFSH+AE05=5  AE11,AB10
de       pc105  de      -        n     LFSH+AE07,LFSH+AE03       AE04=4       BKSL,AE11
usintl   pc105  us      intl     n     RALT+AE01,dead:LFSH+AE06  AE09=9       LFSH+AE12,dead:AC11
jp106    jp106  jp      -        n     LFSH+AE07,LFSH+AE02       AE05=5       AE12,LFSH+AE13
ru       pc105  ru      -        т     LFSH+AE03,LFSH+AE04       AE07=7       AC10,TLDE
virtual  pc105  fr      -        n     AE01                      LFSH+AE05=5  minus,period
'
typed_and_rubbed_out() { # KEY, then Up
    case "$1" in
    dead:*) layout_keys RGHT "${1#dead:}" UP ;;
    [a-z]*) keys Right "$1" BackSpace Up ;;
    *) layout_keys RGHT "$1" BKSP UP ;;
    esac
}
run_scenario() {
    local model layout variant name digit typed none key
    read -r _ model layout variant name digit typed none <<<"$row_line"
    [ "$variant" != - ] || variant=""
    use_layout "$model" "$layout" $variant
    # The name from the key a US keyboard has its n on, in this layout: a key typed before
    # the layout may be read with it.
    layout_keys AB06
    keys Tab Tab
    for key in ${digit//,/ }; do typed_and_rubbed_out "$key"; done
    layout_keys TAB RGHT "${typed%=*}" UP TAB
    for key in ${none//,/ }; do typed_and_rubbed_out "$key"; done
    layout_keys RTRN
    ends_with_zero
    local last=${typed#*=} width=$((1 + $(tr -cd , <<<"$none" | wc -c) + 1)) i made=""
    for ((i = 0; i <= last; i++)); do made+=$(printf '%s%0*d ' "$name" "$width" "$i"); done
    created "$made"
}
