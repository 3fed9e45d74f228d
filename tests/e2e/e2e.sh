#!/usr/bin/env bash
# Runs the built program like a person would, on its own virtual display, and checks
# what it leaves in a fresh base directory.
#   e2e.sh PROGRAM SCENARIO [DESKTOP [OUT.png]]
# SCENARIO: typical, existing, escape, enterdigits, extension, converror, tabcycle,
# geometry, trailingdot, devicename; on Linux also readonly, toolkitargs, dpi192, scale2,
# dpi144, nodisplay, wmclass, transient, smallscreen, silentbus, silentatspi, picture. A
# PROGRAM ending in .exe runs under Wine, with a window manager (openbox) so that focus
# moves to a box when it opens as on Windows.
# Exit 0: passed, 1: failed, 77: a tool is missing (the test is skipped).
set -uo pipefail
case "${1:-}" in
*.exe)
    . "$(dirname "${BASH_SOURCE[0]}")/../windows/fixed-layout.sh"
    wine_fixed_layout "${BASH_SOURCE[0]}" "$@"
    ;;
esac

exe=$(realpath "${1:?program}")
scenario=${2:?scenario}
# DESKTOP, the third argument, is what surrounds the program:
#   bare   an X server alone: no window manager, no platform theme (the default)
#   gnome  an X server with GTK's platform theme, which Qt picks on GNOME and XFCE
#   kde    an X server with Qt's KDE theme, which reads the desktop's kdeglobals
#   sway   a Wayland compositor (sway, headless), keys from virtual keyboards (wtype)
# with ":dark" the dark palette of that desktop (not bare: it has no theme). The
# scenario "picture" saves the window as it opens to OUT.png, the fourth argument.
desktop=${3:-bare}
dark=no
case "$desktop" in *:dark) desktop=${desktop%:dark} dark=yes ;; esac
here=$(dirname "$(realpath "$0")")

# What the program wrote, less the logs asked of the toolkit for the checks: the Wayland
# protocol, the plugins loaded.
program_output() { grep -v -e '^\[[ 0-9.]*\] ' -e '^qt\.core\.library: ' "$work/app.log"; }

fail() {
    echo "e2e $scenario: FAILED: $*" >&2
    if [ -s "${work:-}/app.log" ]; then
        echo "--- program output:" >&2
        program_output >&2
    fi
    exit 1
}

. "$(dirname "${BASH_SOURCE[0]}")/../support/display.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/tallyfold-e2e.XXXXXX") || exit 1
# E2E_BASE_NAME: the base directory's name, for names a shell or a file manager may mangle.
base="$work/${E2E_BASE_NAME:-base}"
mkdir "$base" "$work/runtime" && chmod 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
# The test's display has no session bus; keep the program off the developer's one.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_FONT_DPI \
    QT_ENABLE_HIGHDPI_SCALING QT_SCALE_FACTOR_ROUNDING_POLICY QT_USE_PHYSICAL_DPI
[ "$scenario" = scale2 ] && export QT_SCALE_FACTOR=2
# Nothing of the developer's own desktop comes in: each desktop sets what its session
# would, and the configuration is a fresh one.
unset XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP XDG_SESSION_TYPE DESKTOP_SESSION \
    KDE_FULL_SESSION KDE_SESSION_VERSION GNOME_DESKTOP_SESSION_ID GTK_THEME \
    QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE QT_LOGGING_RULES SWAYSOCK
mkdir "$work/config"
export XDG_CONFIG_HOME="$work/config"
# The locale is the test's own too (without a UTF-8 one, Qt says so on stderr).
export LC_ALL=C.UTF-8
case "$desktop" in
bare)
    [ "$dark" = no ] || fail "a bare X server has no dark palette"
    ;;
gnome)
    # Qt takes the theme from the desktop's name; the plugin load it logs shows it did.
    export XDG_CURRENT_DESKTOP=GNOME QT_LOGGING_RULES=qt.core.library.debug=true
    [ "$dark" = no ] || export GTK_THEME=Adwaita:dark
    ;;
kde)
    # Qt's own KDE theme wants the session's version, and reads its colours from here.
    export XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5
    if [ "$dark" = no ]; then colours=breeze; else colours=breeze-dark; fi
    cp "$here/kde/$colours.kdeglobals" "$XDG_CONFIG_HOME/kdeglobals" || fail "no kdeglobals"
    ;;
sway)
    # sway has no theme to follow: dark as GTK's platform theme draws it, which is
    # what many sway users set for Qt.
    [ "$dark" = no ] || export QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark
    ;;
*)
    fail "unknown desktop $desktop"
    ;;
esac

xvfb_pid=""
wm_pid=""
app_pid=""
sway_pid=""
keyboard_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
    [ -n "$keyboard_pid" ] && kill "$keyboard_pid" 2>/dev/null && wait "$keyboard_pid" 2>/dev/null
    [ -n "$sway_pid" ] && kill "$sway_pid" 2>/dev/null && wait "$sway_pid" 2>/dev/null
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
    # A Wine server started on this display keeps its desktop there until it goes.
    [ -n "$xvfb_pid" ] && [ "$windows" = yes ] && [ -n "${WINEPREFIX:-}" ] && wineserver -w 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

windows=no
case "$exe" in *.exe) windows=yes ;; esac
[ "$windows" = no ] || [ "$desktop" = bare ] || fail "under Wine the desktop is bare"

if [ "$scenario" = nodisplay ]; then
    [ "$windows" = no ] || fail "nodisplay is a Linux scenario"
    env -u DISPLAY "$exe" "$base" >"$work/app.log" 2>&1
    rc=$?
    [ "$rc" -ne 0 ] || fail "started without a display and exited with 0"
    [ "$rc" -lt 128 ] || fail "died by signal $((rc - 128)) instead of exiting"
    [ "$(wc -l <"$work/app.log")" -eq 1 ] || fail "expected one line on stderr"
    grep -q "needs a graphical display" "$work/app.log" || fail "no clear message"
    echo "e2e $scenario: passed"
    exit 0
fi

skip() {
    echo "e2e $scenario: skipped, $*"
    exit 77
}
case "$desktop" in
sway) tools=(sway swaymsg wtype python3) ;;
*) tools=(Xvfb xdotool xwininfo xrdb) ;;
esac
[ "$windows" = yes ] && tools+=(wine openbox xprop)
[ "$desktop" = kde ] && tools+=(import convert) # the kdeglobals colour is read off the window
[ "$scenario" = picture ] && case "$desktop" in sway) tools+=(grim) ;; *) tools+=(import) ;; esac
for tool in "${tools[@]}"; do
    command -v "$tool" >/dev/null || skip "$tool is missing (scripts/bootstrap installs it)"
done
qt_plugin() { # KIND/NAME.so: true when Qt has that plugin
    local dir
    dir=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null) || dir=$(qtpaths --query QT_INSTALL_PLUGINS)
    [ -e "$dir/$1" ]
}
if [ "$windows" = no ]; then
    [ "$desktop" != sway ] || qt_plugin platforms/libqwayland-generic.so ||
        skip "Qt's Wayland plugin is missing (scripts/bootstrap installs qt6-wayland)"
    { [ "$desktop" != gnome ] && [ -z "${GTK_THEME:-}" ]; } || qt_plugin platformthemes/libqgtk3.so ||
        skip "Qt's GTK platform theme is missing (scripts/bootstrap installs qt6-gtk-platformtheme)"
fi

# readonly: the base is a read-only bind mount, which binds root too, in a mount namespace
# of the program's own (a user namespace as well when not root), so the host never sees it.
prefix=()
if [ "$scenario" = readonly ]; then
    private=(unshare -m)
    [ "$(id -u)" -eq 0 ] || private=(unshare -rm)
    ro_base='mount --bind "$1" "$1" && mount -o remount,bind,ro "$1"'
    if ! "${private[@]}" sh -c "$ro_base" sh "$base" 2>"$work/mount.log"; then
        echo "e2e $scenario: skipped, cannot mount read-only here: $(head -n1 "$work/mount.log")"
        exit 77
    fi
    prefix=("${private[@]}" sh -c "$ro_base"' && shift && exec "$@"' sh "$base")
    printf 'kept' >"$base/disc02"
    touch -d @1000000000 "$base/disc02"
    before=$(stat -c '%n %s %Y %a' "$base/disc02"; sha256sum <"$base/disc02")
fi

# A Wayland compositor with its own runtime directory and sockets, so that tests can run
# side by side. sway will not run as root: as root, sway, the program and the tools that
# talk to them run as nobody, who is given the runtime directory, a home and the base.
start_sway() {
    as_user=()
    mkdir "$work/home"
    export HOME="$work/home"
    if [ "$(id -u)" -eq 0 ]; then
        command -v setpriv >/dev/null || skip "setpriv is missing"
        as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
        chmod 711 "$work"
        chown 65534:65534 "$work/runtime" "$work/home" "$base"
        "${as_user[@]}" test -w "$base" || skip "uid 65534 cannot reach $work"
        if ! "${as_user[@]}" test -x "$exe"; then
            # A build tree inside root's home: the program, linked on its own, is copied,
            # and so are the sanitizers' suppressions.
            mkdir "$work/bin" && cp "$exe" "$work/bin/" || fail "cannot copy the program"
            exe="$work/bin/$(basename "$exe")"
            local supp
            supp=$(sed -n 's/^\(.*:\)\{0,1\}suppressions=\([^:]*\).*/\2/p' <<<"${LSAN_OPTIONS:-}")
            if [ -n "$supp" ] && ! "${as_user[@]}" test -r "$supp"; then
                cp "$supp" "$work/lsan.supp" || fail "cannot copy $supp"
                export LSAN_OPTIONS=${LSAN_OPTIONS/suppressions=$supp/suppressions=$work/lsan.supp}
            fi
        fi
    fi
    printf '%s\n' 'output HEADLESS-1 resolution 1600x1200 position 0 0' \
        'default_border none' 'default_floating_border none' 'xwayland disable' \
        >"$work/sway.config"
    unset DISPLAY WAYLAND_DISPLAY
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        "${as_user[@]}" sway -c "$work/sway.config" >"$work/sway.log" 2>&1 &
    sway_pid=$!
    sway_up() {
        SWAYSOCK=$(find "$work/runtime" -maxdepth 1 -type s -name 'sway-ipc.*' | head -n1)
        WAYLAND_DISPLAY=$(find "$work/runtime" -maxdepth 1 -type s -name 'wayland-*' -printf '%f\n' |
            head -n1)
        [ -n "$SWAYSOCK" ] && [ -n "$WAYLAND_DISPLAY" ] || return 1
        export SWAYSOCK WAYLAND_DISPLAY
        "${as_user[@]}" swaymsg -t get_version >/dev/null
    }
    within 10 sway_up || fail "sway did not start: $(tail -n3 "$work/sway.log")"
    # A keyboard that stays. Without one the seat loses its keyboard each time a wtype
    # ends, the program lets its own go, and the keys sent before it takes the next one
    # are lost.
    "${as_user[@]}" wtype -s 600000 &
    keyboard_pid=$!
    has_keyboard() { "${as_user[@]}" swaymsg -t get_inputs | grep -q '"type": "keyboard"'; }
    within 10 has_keyboard || fail "the virtual keyboard did not come"
    export QT_QPA_PLATFORM=wayland
    # The program's protocol log says what it told the compositor.
    prefix=("${as_user[@]}" env WAYLAND_DEBUG=1)
}

# An X server: Xvfb, and under Wine a window manager; inside tests/windows/session.sh, the
# session's display, window manager and server are the scenario's, since Wine's desktop is on
# that display.
start_x() {
    session=no
    if [ "$windows" = yes ] && [ -n "${WINEPREFIX:-}" ] &&
        [ "${TALLYFOLD_WINE_SESSION:-}" = "$(realpath -m "$WINEPREFIX")" ]; then
        session=yes
        export DISPLAY=$TALLYFOLD_WINE_SESSION_DISPLAY
    else
        # Xvfb picks a free display and writes its number once it takes connections. Room
        # for the window at twice its size where it opens, unless the scenario wants a small
        # screen; -noreset keeps the resources set below.
        case "$scenario" in
        smallscreen) screen_size=1024x768 ;;
        *) screen_size=1600x1200 ;;
        esac
        start_xvfb "$work" "$screen_size" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    fi
    # The desktop's resolution, as a desktop sets it: 96 unless the scenario says otherwise.
    case "$scenario" in
    dpi192 | smallscreen) dpi=192 ;;
    dpi144) dpi=144 ;;
    *) dpi=96 ;;
    esac
    echo "Xft.dpi: $dpi" | xrdb -merge || fail "cannot set Xft.dpi"

    if [ "$windows" = yes ] && [ "$session" = no ]; then
        export WINEPREFIX=${WINEPREFIX:-$work/wine} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
        # openbox reads no user configuration from the test's fresh home.
        HOME="$work" XDG_CONFIG_HOME="$work" openbox >"$work/wm.log" 2>&1 &
        wm_pid=$!
        within 10 xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null || fail "openbox did not start"
    fi
}

if [ "$desktop" = sway ]; then
    start_sway
else
    start_x
fi

# The drivers: find a window by its title, give it the keyboard, press keys, type text,
# take its picture. xdotool on X; swaymsg and a virtual keyboard per step on Wayland.
if [ "$desktop" = sway ]; then
    # TITLE [place]: the visible windows whose title matches, by id or by "X,Y WxH".
    sway_windows() {
        "${as_user[@]}" swaymsg -t get_tree | python3 -c '
import json, re, sys
def walk(node):
    if node.get("pid") and node.get("visible") and re.search(sys.argv[1], node.get("name") or ""):
        r = node["rect"]
        place = "%d,%d %dx%d" % (r["x"], r["y"], r["width"], r["height"])
        print(place if sys.argv[2] == "place" else node["id"])
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))' "$1" "${2:-id}"
    }
    window_named() { sway_windows "$1" | head -n1 | grep .; }
    windows_named() { sway_windows "$1" | wc -l; }
    give_focus() { "${as_user[@]}" swaymsg -q "[con_id=$1] focus"; }
else
    window_named() { xdotool search --onlyvisible --name "$1" | head -n1 | grep .; }
    windows_named() { xdotool search --onlyvisible --name "$1" | wc -l; }
    give_focus() {
        if [ "$windows" = yes ]; then
            xdotool windowactivate --sync "$1"
        else
            # No window manager here: give the window the keyboard directly.
            xdotool windowfocus --sync "$1"
        fi
    }
fi
# True when exactly $2 visible windows have a title matching $1.
count_named() { [ "$(windows_named "$1")" -eq "$2" ]; }

# The window as it is now, into OUT.png.
take_picture() {
    if [ "$desktop" = sway ]; then
        "${as_user[@]}" grim -g "$(sway_windows '^Tallyfold v\.1\.0$' place | head -n1)" \
            "$HOME/picture.png" && cp "$HOME/picture.png" "$1"
    else
        import -window "$main" "$1"
    fi
}

# The desktop's theme is the one the program took, or the desktop is not the one named.
theme_taken() {
    case "$desktop" in
    gnome)
        grep -q 'platformthemes/libqgtk3\.so" loaded library' "$work/app.log" ||
            fail "GTK's platform theme was not loaded"
        ;;
    kde)
        # The window's background is the colour kdeglobals gives it.
        local want got
        want=$(awk -F= '/^\[/ { section = $0 } section == "[Colors:Window]" && $1 == "BackgroundNormal" { print $2 }' \
            "$XDG_CONFIG_HOME/kdeglobals")
        take_picture "$work/theme.png" || fail "cannot take a picture of the window"
        got=$(convert "$work/theme.png" -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' \
            -crop 1x1+2+2 info:)
        [ "$got" = "$want" ] || fail "the window's background is $got, not kdeglobals' $want"
        ;;
    esac
}

# What the program told the compositor about its windows, from its protocol log; X11
# has its own scenarios (wmclass, transient) for these. From libwayland 1.23 on, a line names
# its queue after the time, and an object is interface#id, not interface@id.
sent='^\[[ 0-9.]*\] \({[^}]*} \)\? -> '
toplevel_titled() { # TITLE: the protocol object of the last window given that title
    grep -o "xdg_toplevel[@#][0-9]*\.set_title(\"$1\")" "$work/app.log" | tail -n1 | cut -d. -f1
}
names_its_entry() {
    [ "$desktop" = sway ] || return 0
    local window
    window=$(toplevel_titled 'Tallyfold v\.1\.0')
    [ -n "$window" ] || fail "no window in the protocol log"
    grep -q "$sent$window\.set_app_id(\"org\.example\.Tallyfold\")" "$work/app.log" ||
        fail "the window says $(grep -o "$window\.set_app_id([^)]*)" "$work/app.log" | tail -n1)"
}
box_belongs_to_window() { # TITLE of the box
    [ "$desktop" = sway ] || return 0
    local window box
    window=$(toplevel_titled 'Tallyfold v\.1\.0')
    box=$(toplevel_titled "$1")
    [ -n "$window" ] && [ -n "$box" ] || fail "no window or box in the protocol log"
    grep -q "$sent$box\.set_parent($window)" "$work/app.log" ||
        fail "the box $box has no parent $window: $(grep -o "$box\.set_parent([^)]*)" "$work/app.log")"
}

# Starts the program with the given arguments and gives its window the keyboard.
start() {
    if [ "$windows" = yes ]; then
        # The base directory as a Windows user names it: Wine's Z: drive is the root.
        local args=() arg
        for arg in "$@"; do args+=("Z:${arg//\//\\}"); done
        wine "$exe" "${args[@]}" >"$work/app.log" 2>&1 &
    else
        "${prefix[@]}" "$exe" "$@" >"$work/app.log" 2>&1 &
    fi
    app_pid=$!
    # Under Wine the first start in a fresh prefix sets the prefix up.
    up_or_gone() { window_named '^Tallyfold v\.1\.0$' >/dev/null || ! kill -0 "$app_pid"; }
    within 60 up_or_gone
    window_named '^Tallyfold v\.1\.0$' >/dev/null || fail "the window did not appear"
    main=$(window_named '^Tallyfold v\.1\.0$')
    give_focus "$main" || fail "cannot focus the window"
    theme_taken
}

stop() {
    kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
    app_pid=""
}

# The window's size in device pixels, as "WIDTHxHEIGHT".
window_size() {
    xwininfo -id "$main" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'
}

# The window once it is drawn (two pictures in a row the same), without the name
# field, whose caret blinks: picture SCALE OUT.png
picture() {
    local scale=$1 out=$2 tries=40
    local field="rectangle $((20 * scale)),$((35 * scale)) $((139 * scale)),$((59 * scale))"
    local previous=""
    while :; do
        sleep 0.1
        take_picture "$work/shot.png" || fail "cannot take a picture of the window"
        convert "$work/shot.png" -fill black -draw "$field" "$out"
        # Pixels, not files: the files carry the time they were written.
        [ -n "$previous" ] && [ "$(compare -metric AE "$out" "$previous" null: 2>&1)" = 0 ] &&
            return
        previous="$work/previous.png"
        cp "$out" "$previous"
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || fail "the window does not come to rest"
    done
}

case "$scenario" in
toolkitargs) ;; # starts twice, below
*) start "$base" ;;
esac

if [ "$desktop" = sway ]; then
    # wtype numbers the keys of its keymap in the order they come, from the first code on:
    # the keys of one call go in one wtype, so that a function key lands where a real
    # keyboard has its digit row and must still be read as itself.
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
        "${as_user[@]}" wtype "${args[@]}" || fail "wtype failed"
    }
    # Text one character to a wtype: a digit or a symbol at a digit-row code is read by
    # its place, as on a real keyboard.
    type_text() {
        local i
        for ((i = 0; i < ${#1}; i++)); do
            "${as_user[@]}" wtype "${1:i:1}" || fail "wtype failed"
        done
    }
else
    keys() { xdotool key --delay 30 "$@"; }
    type_text() { xdotool type --delay 30 "$1"; }
fi

# On Wayland no window may go while the compositor has still to answer a frame it drew:
# Qt 6.4.2's client then may free that answer twice and abort (platform/widgets/Workarounds.h).
# The protocol log says which frames were asked for and answered, and when each window went.
# Qt 6.5 and later free it once: there most windows here go with a frame unanswered, and the
# program ends with 0 all the same, which ends_with_zero checks.
frames_answered() {
    [ "$desktop" = sway ] || return 0
    local qt outstanding
    qt=$(qtpaths6 --qt-version) || fail "cannot tell Qt's version (qtpaths6, in qt6-base-dev-tools)"
    case "$qt" in 6.[0-4].*) ;; *) return 0 ;; esac
    outstanding=$(python3 - "$work/app.log" <<'PY'
import re, sys
start = r"^\[[ 0-9.]*\] (?:\{[^}]*\} )?"
frame = re.compile(start + r" -> wl_surface[@#](\d+)\.frame\(new id wl_callback[@#](\d+)\)")
done = re.compile(start + r"(?:discarded )?wl_callback[@#](\d+)\.done\(")
gone = re.compile(start + r" -> wl_surface[@#](\d+)\.destroy\(\)")
asked = {}
for line in open(sys.argv[1], errors="replace"):
    if m := frame.match(line):
        asked[m[2]] = m[1]
    elif m := done.match(line):
        asked.pop(m[1], None)
    elif m := gone.match(line):
        for callback, surface in list(asked.items()):
            if surface == m[1]:
                print(f"wl_surface@{surface} went with wl_callback@{callback} unanswered")
                del asked[callback]
PY
    ) || fail "cannot read the protocol log"
    if [ -n "$outstanding" ]; then
        echo "--- the protocol log's end:" >&2
        grep "^\[[ 0-9.]*\] " "$work/app.log" | tail -n 40 >&2
        fail "$outstanding"
    fi
}

# Waits for the program to end and checks that it ended with 0. The bound is generous: the
# sanitizers' leak check at exit, with whole stacks, takes seconds on two busy CPUs.
ended() { ! kill -0 "$app_pid" 2>/dev/null; }
ends_with_zero() {
    within 60 ended || fail "the program did not end within 60 s"
    wait "$app_pid"
    local rc=$?
    app_pid=""
    [ "$rc" -eq 0 ] || fail "exit code $rc"
    frames_answered
}

# Name disc, no extension, start 1, end 3, digits raised to 2 with Up, then Enter.
enter_typical_run() {
    type_text disc
    keys Tab Tab
    type_text 1
    keys Tab
    type_text 3
    keys Tab Up Return
}

exit_passed() {
    echo "e2e $scenario: passed"
    exit 0
}

listing() { (cd "$base" && find . -mindepth 1 -maxdepth 1 -printf '%f\n' | sort | tr '\n' ' '); }

case "$scenario" in
typical)
    enter_typical_run
    ends_with_zero
    [ "$(listing)" = "disc01 disc02 disc03 " ] || fail "created: $(listing)"
    names_its_entry
    ;;
existing)
    mkdir "$base/disc02"
    enter_typical_run
    within 10 window_named '^Error$' >/dev/null || fail "no error box"
    [ "$(windows_named '^Error$')" -eq 1 ] || fail "more than one box"
    [ -d "$base/disc01" ] || fail "disc01 was not made before the box"
    [ ! -e "$base/disc03" ] || fail "disc03 was made while the box was up"
    box=$(window_named '^Error$')
    box_belongs_to_window Error
    give_focus "$box" || fail "cannot focus the box"
    keys Return
    # A second box would keep the program from ending.
    ends_with_zero
    [ "$(listing)" = "disc01 disc02 disc03 " ] || fail "created: $(listing)"
    ;;
escape)
    type_text disc
    keys Escape
    ends_with_zero
    [ -z "$(listing)" ] || fail "created: $(listing)"
    ;;
enterdigits)
    # End typed and Enter at once: the typed digits count.
    type_text run
    keys Tab Tab
    type_text 2
    keys Tab
    type_text 4
    keys Return
    ends_with_zero
    [ "$(listing)" = "run2 run3 run4 " ] || fail "created: $(listing)"
    ;;
extension)
    # Start 0 raised twice by Up, End by Page Up to 5, the number after the extension.
    type_text a
    keys Tab
    type_text txt
    keys Tab Up Up Tab Prior Tab Tab Down Return
    ends_with_zero
    [ "$(listing)" = "a.txt2 a.txt3 a.txt4 a.txt5 " ] || fail "created: $(listing)"
    ;;
converror)
    # Leaving Start with typed text that is no number: one box, the window stays.
    type_text disc
    keys Tab Tab
    type_text 5
    keys BackSpace minus Tab
    within 10 count_named '^Tallyfold v\.1\.0$' 2 || fail "no conversion error box"
    box=$(xdotool search --onlyvisible --name '^Tallyfold v\.1\.0$' | grep -vx "$main" | head -n1)
    give_focus "$box" || fail "cannot focus the box"
    keys Return
    within 10 count_named '^Tallyfold v\.1\.0$' 1 || fail "the box stayed"
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended with the box"
    give_focus "$main" || fail "cannot focus the window"
    keys Escape
    ends_with_zero
    [ -z "$(listing)" ] || fail "created: $(listing)"
    ;;
tabcycle)
    # Eight stops each way lead back to the name, whose text a new entry replaces.
    type_text x
    keys Tab Tab Tab Tab Tab Tab Tab Tab
    type_text y
    keys shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab
    type_text dir
    # One stop back from the name is Cancel: Enter there creates nothing. Forward
    # again to the name and run.
    keys shift+Tab Tab Return
    ends_with_zero
    [ "$(listing)" = "dir0 " ] || fail "created: $(listing)"
    ;;
geometry)
    # The stored place is the window's outer corner; the client area is 215 x 285.
    eval "$(xdotool getwindowgeometry --shell "$main")"
    [ "$WIDTH" = 215 ] && [ "$HEIGHT" = 285 ] || fail "client area ${WIDTH}x${HEIGHT}"
    if [ "$windows" = yes ]; then
        # Wine places the Windows frame there and maps only the client area, so the
        # client sits just inside that corner by the frame's border and title bar.
        [ "$X" -ge 317 ] && [ "$X" -le 327 ] && [ "$Y" -ge 134 ] && [ "$Y" -le 184 ] ||
            fail "client area at $X,$Y, not inside the frame placed at 317,134"
    else
        # No window manager: no frame, the client area is at the stored place.
        [ "$X" = 317 ] && [ "$Y" = 134 ] || fail "window at $X,$Y"
    fi
    keys Escape
    ends_with_zero
    ;;
trailingdot | devicename)
    # Names Windows would make under another name ("disc1.x." as "disc1.x") or take for a
    # device ("NUL.1"): there one box each and nothing made; elsewhere ordinary names.
    if [ "$scenario" = trailingdot ]; then
        type_text disc
        keys Tab
        type_text x.
        keys Tab
        type_text 1
        keys Tab
        type_text 2
        keys Return
        made="disc1.x. disc2.x. "
    else
        # The number after the empty extension.
        type_text NUL
        keys Tab Tab
        type_text 1
        keys Tab
        type_text 2
        keys Tab Tab Down Return
        made="NUL.1 NUL.2 "
    fi
    if [ "$windows" = yes ]; then
        last=""
        for n in 1 2; do
            within 10 sh -c "xdotool search --onlyvisible --name '^Error\$' | grep -vx '$last' | grep -q ." ||
                fail "box $n did not appear; created: $(listing)"
            [ "$(windows_named '^Error$')" -eq 1 ] || fail "more than one box"
            last=$(window_named '^Error$')
            give_focus "$last" || fail "cannot focus box $n"
            keys Return
        done
        made=""
    fi
    ends_with_zero
    [ "$(listing)" = "$made" ] || fail "created: $(listing)"
    ;;
readonly)
    enter_typical_run
    # One box for each number, one at a time; a fourth would keep the program from ending.
    last=""
    for n in 1 2 3; do
        within 10 sh -c "xdotool search --onlyvisible --name '^Error\$' | grep -vx '$last' | grep -q ." ||
            fail "box $n did not appear"
        [ "$(xdotool search --onlyvisible --name '^Error$' | wc -l)" -eq 1 ] || fail "more than one box"
        last=$(window_named '^Error$')
        xdotool windowfocus --sync "$last" || fail "cannot focus box $n"
        keys Return
    done
    ends_with_zero
    [ "$(listing)" = "disc02 " ] || fail "created: $(listing)"
    [ "$(stat -c '%n %s %Y %a' "$base/disc02"; sha256sum <"$base/disc02")" = "$before" ] ||
        fail "disc02 changed"
    ;;
toolkitargs)
    # The toolkit's own options are base directories like any other argument: the
    # window looks as without them, and the last one names where the series goes.
    command -v convert >/dev/null || { echo "e2e $scenario: skipped, imagemagick is missing"; exit 77; }
    start "$base"
    picture 1 "$work/plain.png"
    stop
    base="$work/-reverse"
    mkdir -- "$base"
    cd "$work" || fail "cannot enter $work"
    start -platform offscreen -style windows -reverse
    picture 1 "$work/options.png"
    differ=$(compare -metric AE "$work/plain.png" "$work/options.png" null: 2>&1)
    [ "$differ" = 0 ] || fail "the options changed $differ pixels of the window"
    enter_typical_run
    ends_with_zero
    [ "$(listing)" = "disc01 disc02 disc03 " ] || fail "created: $(listing)"
    ;;
dpi192 | scale2 | dpi144)
    # Scaled by the toolkit, fonts and all: the layout's 215 x 285 logical pixels.
    case "$scenario" in
    dpi144) want=323x428 ;; # 1.5 taken as it is, not rounded to 1 or 2
    *) want=430x570 ;;
    esac
    [ "$(window_size)" = "$want" ] || fail "the window is $(window_size), not $want"
    [ "$scenario" = dpi192 ] || exit_passed
    # Every control scaled with it: halved, the picture is the one at 96 dpi but for
    # the smoothing of the text.
    command -v convert >/dev/null || { echo "e2e $scenario: skipped, imagemagick is missing"; exit 77; }
    picture 2 "$work/double.png"
    stop
    echo "Xft.dpi: 96" | xrdb -merge
    start "$base"
    [ "$(window_size)" = 215x285 ] || fail "at 96 dpi the window is $(window_size)"
    picture 1 "$work/single.png"
    convert "$work/double.png" -filter box -resize 50% "$work/halved.png"
    rmse=$(compare -metric RMSE "$work/single.png" "$work/halved.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/')
    echo "halved 2x picture against the 1x one: RMSE $rmse"
    awk -v e="$rmse" 'BEGIN { exit !(e < 0.05) }' || fail "the 2x window is not the 1x one scaled (RMSE $rmse)"
    ;;
silentbus | silentatspi)
    # A bus that takes the connection and never answers: the window comes up all the same,
    # without the screen-reader bridge, one line says why, and the program works.
    command -v python3 >/dev/null || { echo "e2e $scenario: skipped, python3 is missing"; exit 77; }
    stop
    python3 "$(dirname "$0")/silent-bus.py" "$work/silent-bus" &
    bus_pid=$!
    trap 'kill "$bus_pid" 2>/dev/null; wait "$bus_pid" 2>/dev/null; cleanup' EXIT
    within 10 test -S "$work/silent-bus" || fail "the silent bus did not start"
    chmod 777 "$work/silent-bus" # for nobody too, who runs the program under sway as root
    if [ "$scenario" = silentbus ]; then
        export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/silent-bus"
        which="the session bus"
    else
        export AT_SPI_BUS_ADDRESS="unix:path=$work/silent-bus"
        which="the accessibility bus"
    fi
    started=$(date +%s%N)
    start "$base"
    took=$((($(date +%s%N) - started) / 1000000))
    echo "e2e $scenario: the window came after $took ms"
    [ "$took" -le 10000 ] || fail "the window took $took ms"
    [ "$(program_output | wc -l)" -eq 1 ] || fail "expected one line on stderr"
    program_output |
        grep -qx "tallyfold: $which (unix:path=$work/silent-bus) does not answer; starting without the screen-reader bridge" ||
        fail "not the line that says why"
    enter_typical_run
    ends_with_zero
    [ "$(listing)" = "disc01 disc02 disc03 " ] || fail "created: $(listing)"
    ;;
smallscreen)
    # 200 % on 1024x768: at its stored place the window would run off the bottom, so it
    # opens moved up and left just enough to be whole, and works there.
    eval "$(xdotool getwindowgeometry --shell "$main")"
    [ "$WIDTH" = 430 ] && [ "$HEIGHT" = 570 ] || fail "the window is ${WIDTH}x${HEIGHT}"
    [ "$X" = 594 ] && [ "$Y" = 198 ] || fail "the window at $X,$Y is not just inside 1024x768"
    enter_typical_run
    ends_with_zero
    [ "$(listing)" = "disc01 disc02 disc03 " ] || fail "created: $(listing)"
    ;;
transient)
    # Both boxes are transient for the window, modal, and centred on the screen (no
    # window manager here, so no frame): the error box, then the error handler's.
    command -v xprop >/dev/null || { echo "e2e $scenario: skipped, xprop is missing"; exit 77; }
    check_box() { # BOX WHAT
        local owner
        owner=$(xprop -id "$1" WM_TRANSIENT_FOR | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p')
        [ -n "$owner" ] && [ $((owner)) -eq "$main" ] ||
            fail "the $2 is transient for '${owner:-nothing}', not the window $(printf 0x%x "$main")"
        xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_MODAL || fail "the $2 is not modal"
        eval "$(xdotool getwindowgeometry --shell "$1")"
        local dx=$((2 * X + WIDTH - 1600)) dy=$((2 * Y + HEIGHT - 1200))
        [ "${dx#-}" -le 2 ] && [ "${dy#-}" -le 2 ] || fail "the $2 at $X,$Y is not centred"
    }
    mkdir "$base/disc02"
    enter_typical_run
    within 10 window_named '^Error$' >/dev/null || fail "no error box"
    box=$(window_named '^Error$')
    check_box "$box" "error box"
    give_focus "$box" || fail "cannot focus the box"
    keys Return
    ends_with_zero
    start "$base"
    type_text x
    keys Tab Tab minus Tab
    within 10 count_named '^Tallyfold v\.1\.0$' 2 || fail "no conversion error box"
    box=$(xdotool search --onlyvisible --name '^Tallyfold v\.1\.0$' | grep -vx "$main" | head -n1)
    check_box "$box" "error handler's box"
    give_focus "$box" || fail "cannot focus the box"
    keys Return
    within 10 count_named '^Tallyfold v\.1\.0$' 1 || fail "the box stayed"
    give_focus "$main" || fail "cannot focus the window"
    keys Escape
    ends_with_zero
    ;;
wmclass)
    # The window names the desktop entry that started it, by the entry's StartupWMClass.
    command -v xprop >/dev/null || { echo "e2e $scenario: skipped, xprop is missing"; exit 77; }
    entry="$(dirname "$0")/../../data/org.example.Tallyfold.desktop"
    wm_class=$(xprop -id "$main" WM_CLASS)
    [ "$wm_class" = 'WM_CLASS(STRING) = "org.example.Tallyfold", "tallyfold"' ] ||
        fail "the window's $wm_class"
    grep -qx 'StartupWMClass=org.example.Tallyfold' "$entry" || fail "the entry has no StartupWMClass"
    if command -v desktop-file-validate >/dev/null; then
        out=$(desktop-file-validate "$entry" 2>&1) && [ -z "$out" ] || fail "desktop entry: $out"
    fi
    keys Escape
    ends_with_zero
    ;;
picture)
    # For the docs: the window as it opens, once drawn. The caret blinks: of the pictures
    # over a blink, the one without it (the fewest colours in the name field), as
    # docs/window.png has it.
    out=${4:?picture needs OUT.png}
    command -v convert >/dev/null || skip "imagemagick is missing (scripts/bootstrap installs it)"
    picture 1 "$work/drawn.png"
    fewest=""
    for ((try = 0; try < 15; try++)); do
        sleep 0.1
        take_picture "$work/try.png" || fail "cannot take a picture of the window"
        colours=$(convert "$work/try.png" -crop 120x25+20+35 -format %k info:)
        if [ -z "$fewest" ] || [ "$colours" -lt "$fewest" ]; then
            fewest=$colours
            cp "$work/try.png" "$work/picture.png"
        fi
    done
    cp "$work/picture.png" "$out" || fail "cannot write $out"
    keys Escape
    ends_with_zero
    ;;
*)
    fail "unknown scenario"
    ;;
esac
echo "e2e $scenario: passed"
