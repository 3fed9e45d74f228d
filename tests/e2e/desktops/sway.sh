# sway, a headless Wayland compositor, with keys from virtual keyboards (wtype). sway will
# not run as root: as root it runs as nobody, and so do the program and the tools.
. "$here/desktops/wayland.sh"
desktop_tools+=(sway swaymsg wtype)
picture_tools=(grim convert compare)
compositor=sway
sway_pid=""
keyboard_pid=""
desktop_environment() {
    need_wayland_plugin
    # sway has no theme to follow: dark as GTK's platform theme draws it, which is
    # what many sway users set for Qt.
    if [ "$dark" = yes ]; then
        export QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark
        need_qt_plugin platformthemes/libqgtk3.so qt6-gtk-platformtheme
    fi
}

desktop_start() {
    [ "$(id -u)" -ne 0 ] || become_nobody
    printf '%s\n' "output HEADLESS-1 resolution $screen position 0 0 scale $scale" \
        'default_border none' 'default_floating_border none' 'xwayland disable' \
        >"$work/sway.config"
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        "${run_as[@]}" sway -c "$work/sway.config" >"$work/sway.log" 2>&1 &
    sway_pid=$!
    compositor_log=$work/sway.log
    within 60 sway_up || fail "sway did not start: $(tail -n3 "$work/sway.log")"
    # A keyboard that stays. Without one the seat loses its keyboard each time a wtype
    # ends, the program lets its own go, and the keys sent before it takes the next one
    # are lost.
    "${run_as[@]}" wtype -s 600000 &
    keyboard_pid=$!
    within 60 sway_has_keyboard || fail "the virtual keyboard did not come"
    log_protocol
}
sway_up() {
    SWAYSOCK=$(find "$work/runtime" -maxdepth 1 -type s -name 'sway-ipc.*' | head -n1)
    WAYLAND_DISPLAY=$(find "$work/runtime" -maxdepth 1 -type s -name 'wayland-*' -printf '%f\n' |
        head -n1)
    [ -n "$SWAYSOCK" ] && [ -n "$WAYLAND_DISPLAY" ] || return 1
    export SWAYSOCK WAYLAND_DISPLAY
    swaymsg -t get_version >/dev/null
}
sway_has_keyboard() { swaymsg -t get_inputs | grep -q '"type": "keyboard"'; }
swaymsg() { "${run_as[@]}" env swaymsg "$@"; }
desktop_stop() {
    helper_stop
    end_process "$keyboard_pid"
    end_process "$sway_pid"
    keyboard_pid="" sway_pid=""
}
desktop_rescale() { swaymsg -q "output HEADLESS-1 scale $1"; }

# TITLE: "ID CON_ID X,Y WxH" of each window of that title, oldest first, once the program's
# log and sway's tree agree on them (sway numbers its windows in the order they come).
sway_windows() {
    local ids cons
    ids=$(wlog windows "$1") || return 1
    cons=$(swaymsg -t get_tree | python3 "$here/sway-tree.py" "$1") || return 1
    [ "$(grep -c . <<<"$ids")" = "$(grep -c . <<<"$cons")" ] || return 1
    [ -z "$ids" ] || paste -d' ' <(echo "$ids") <(echo "$cons")
}
window_ids() { sway_windows "$1" | cut -d' ' -f1; }
sway_window() { # ID: its line of sway_windows
    local title
    title=$(wlog title "$1") || return 1
    sway_windows "^$(sed 's/[].[\^$*+?(){}|]/\\&/g' <<<"$title")\$" | grep "^$1 "
}
give_focus() {
    has_keyboard "$1" && return 0
    local con
    con=$(sway_window "$1" | cut -d' ' -f2) && [ -n "$con" ] || return 1
    swaymsg -q "[con_id=$con] focus" && within 60 has_keyboard "$1"
}

# wtype numbers the keys of its keymap in the order they come, from code 9 on: the keys
# of one call go in one wtype, so that a function key or a symbol lands where a real
# keyboard has its digit row (10 to 19) and must still be read as itself.
symbols_on_digit_row_here=yes
keys() {
    local key args=()
    for key in "$@"; do
        local mods=() mod
        while [ "${key#*+}" != "$key" ]; do
            mods+=("${key%%+*}")
            key=${key#*+}
        done
        for mod in "${mods[@]}"; do args+=(-M "$mod"); done
        args+=(-k "$key")
        for mod in "${mods[@]}"; do args+=(-m "$mod"); done
    done
    "${run_as[@]}" wtype "${args[@]}" || fail "wtype failed"
}
# Text in one wtype, whose keymap puts its characters on codes of the digit row too.
type_text() { "${run_as[@]}" wtype "$1" || fail "wtype failed"; }

# A keyboard of a real layout beside wtype's (layout-keyboard.py), which keeps its own
# keymap: the seat takes the keymap of whichever keyboard sent the last key, and so does
# the program.
use_layout() { # MODEL LAYOUT [VARIANT]
    if [ -z "$helper_pid" ]; then
        local script=$here/layout-keyboard.py
        if ! "${run_as[@]}" test -r "$script" || ! "${run_as[@]}" test -r "$here/wayland_wire.py"; then
            install -m 644 "$script" "$here/wayland_wire.py" "$work/" || fail "cannot copy $script"
            script=$work/layout-keyboard.py
        fi
        # Debian's python, which nobody can run, whatever python3 comes first on PATH.
        local python=/usr/bin/python3
        [ -x "$python" ] || python=python3
        helper_start layout-keyboard.py "${run_as[@]}" "$python" "$script"
    fi
    local before
    before=$(qt_keymaps | grep -c .)
    say layout "$@"
    layout_size=$helper_said
    # sway 1.7 hands the new keymap on at once, 1.10 once the keyboard sends a key: a Shift
    # pressed and let go, which types nothing. A key sent before Qt has the keymap would be
    # read with the one before.
    say keys LFSH
    within 60 qt_took_layout "$before" ||
        stuck "Qt's keyboard did not get the keymap of $*, $layout_size bytes (it got: $(qt_keymaps | tr '\n' ' '))"
}
qt_took_layout() { # KEYMAPS: how many Qt's keyboard had before; its latest is the layout's
    local sizes
    sizes=$(qt_keymaps)
    [ "$(grep -c . <<<"$sizes")" -gt "$1" ] || return 1
    # As sent, or as the compositor wrote it again.
    case " $layout_size " in *" $(tail -n1 <<<"$sizes") "*) return 0 ;; esac
    return 1
}
# The sizes of the keymaps Qt's keyboard got, in order, from the protocol log: Qt's is the
# first keyboard the program asks of its seat (the key map's own comes at the first key).
qt_keymaps() {
    local keyboard
    keyboard=$(sed -n 's/.* -> wl_seat[@#][0-9]*\.get_keyboard(new id wl_keyboard[@#]\([0-9]*\))$/\1/p' \
        "$work/app.log" | head -n1)
    [ -n "$keyboard" ] || return 0
    sed -n "s/^\[[ 0-9.]*\] \({[^}]*} \)\{0,1\}wl_keyboard[@#]$keyboard\.keymap(1, fd [0-9]*, \([0-9]*\))\$/\2/p" \
        "$work/app.log"
}
layout_keys() { say keys "$@"; }

take_picture() {
    local place
    place=$(sway_window "$1" | cut -d' ' -f3,4) && [ -n "$place" ] || return 1
    "${run_as[@]}" grim -g "$place" "$HOME/picture.png" && cp "$HOME/picture.png" "$2"
}

compositor_evidence() {
    echo "--- sway's windows:"
    swaymsg -t get_tree | python3 "$here/sway-tree.py" ''
}
