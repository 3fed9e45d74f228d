# The verbs on an X server of the test's own (Xvfb), driven by xdotool; sourced by the X11
# desktops. Window ids are X window ids, which the program hands out in ascending order.
desktop_tools=(Xvfb xdotool xwininfo xprop xrdb setxkbmap xkbcomp)
desktop_x11=yes

# Xvfb at the scenario's screen size, with Xft.dpi from its scale as a desktop sets it.
# -noreset (in start_xvfb) keeps the resources.
desktop_start() {
    start_xvfb "$work" "$screen" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    echo "Xft.dpi: $(awk -v s="$scale" 'BEGIN { print int(96 * s + 0.5) }')" | xrdb -merge ||
        fail "cannot set Xft.dpi"
    [ "$symbols_on_digit_row" = no ] || symbols_to_digit_row
}
# The keymap xkb/symbols/digitrow, whose '-' and '.' xdotool then sends at codes of the
# digit row. The keymap before is kept, for a display that outlives the scenario.
symbols_on_digit_row_here=yes
symbols_to_digit_row() {
    xkbcomp -w0 "$DISPLAY" "$work/keymap.xkb" 2>"$work/xkb.log" &&
        setxkbmap -I"$here/xkb" -layout digitrow -print |
        xkbcomp -w0 -I"$here/xkb" - "$DISPLAY" 2>>"$work/xkb.log" ||
        fail "cannot change the keymap: $(cat "$work/xkb.log")"
}
digit_row_back() {
    [ ! -s "$work/keymap.xkb" ] || xkbcomp -w0 "$work/keymap.xkb" "$DISPLAY" 2>/dev/null
}
desktop_stop() {
    [ -z "$xvfb_pid" ] || { kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null; }
    xvfb_pid=""
}
# Between two starts of the program (scenarios that compare two windows).
desktop_rescale() {
    echo "Xft.dpi: $(awk -v s="$1" 'BEGIN { print int(96 * s + 0.5) }')" | xrdb -merge
}

# TITLE: the visible windows of that title, oldest first.
window_ids() { xdotool search --onlyvisible --name "$1" 2>/dev/null | sort -n; }
# No window manager: the window is given the keyboard directly.
give_focus() { xdotool windowfocus --sync "$1"; }
keys() { xdotool key --delay 30 "$@"; }
type_text() { xdotool type --delay 30 "$1"; }

# The X server's keymap, which the program is told of before the keys that follow.
use_layout() { # MODEL LAYOUT [VARIANT]
    setxkbmap -model "$1" -layout "$2" -variant "${3:-}" 2>"$work/xkb.log" ||
        fail "cannot set the layout $*: $(cat "$work/xkb.log")"
    # The server's codes of the keys by their xkb names.
    xkbcomp -w0 -xkb "$DISPLAY" - 2>>"$work/xkb.log" |
        sed -n 's/^ *\(alias \)\{0,1\}<\([A-Z0-9]*\)> = <*\([A-Z0-9]*\)>*;$/\2 \3/p' \
            >"$work/keycodes" && [ -s "$work/keycodes" ] ||
        fail "cannot read the keymap's codes: $(cat "$work/xkb.log")"
}
# Keys by their places, xkb's key names as combinations held down in order (LFSH+AE05), each
# a code xdotool presses as it is, with no keysym of its own to find.
layout_keys() {
    local combination name code args=() codes i
    for combination in "$@"; do
        codes=()
        for name in ${combination//+/ }; do
            code=$(awk -v name="$name" '$1 == name { print $2; exit }' "$work/keycodes")
            # An alias names another key.
            case "$code" in [A-Z]*) code=$(awk -v name="$code" '$1 == name { print $2; exit }' "$work/keycodes") ;; esac
            [ -n "$code" ] || fail "the keymap has no key $name"
            codes+=("$code")
            args+=(keydown "$code")
        done
        for ((i = ${#codes[@]} - 1; i >= 0; i--)); do args+=(keyup "${codes[i]}"); done
    done
    xdotool "${args[@]}" || fail "xdotool failed"
}

# The window this one is transient for (WM_TRANSIENT_FOR), or nothing.
window_parent() {
    local owner
    owner=$(xprop -id "$1" WM_TRANSIENT_FOR | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p')
    [ -z "$owner" ] || echo $((owner))
}
# The instance part of WM_CLASS, which names the desktop entry, and the class part.
window_identity() {
    xprop -id "$1" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "\([^"]*\)", "\([^"]*\)"$/\1 \2/p'
}
window_modal() { xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_MODAL; }
# In device pixels: "WIDTHxHEIGHT", "X,Y" on the screen.
window_size() {
    xwininfo -id "$1" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'
}
window_place() {
    local X Y
    eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^[XY]=[0-9-]+$')"
    echo "$X,$Y"
}
take_picture() { import -window "$1" "$2"; }
picture_tools=(import convert compare)

# What the desktop shows, for a test that waited in vain.
desktop_evidence() {
    echo "--- the windows on the X server:"
    xwininfo -root -children 2>&1 | sed -n '/children:/,$p' | head -n 20
}
