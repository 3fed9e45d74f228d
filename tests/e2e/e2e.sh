#!/usr/bin/env bash
# Runs the built program like a person would, on a desktop of its own, and checks what it
# leaves in a fresh base directory.
#   e2e.sh PROGRAM SCENARIO [DESKTOP [OUT.png]]
# SCENARIO: one of scenarios/*.sh, which uses only the verbs every desktop defines, or
# NAME-ROW for a row of the table of rows in scenarios/NAME.sh; CMakeLists.txt holds the
# matrix and says where a scenario cannot apply. DESKTOP, one of
# desktops/*.sh: bare (an X server alone, the default), gnome and kde (an X server with
# their platform themes), sway, mutter and kwin (Wayland compositors); with ":dark" the dark
# palette of that desktop. A PROGRAM ending in .exe runs under Wine (desktops/wine.sh). The
# scenario "picture" saves the window as it opens to OUT.png.
# Exit 0: passed, 1: failed, 77: a tool is missing or the machine refuses (skipped).
# E2E_KEEP=1 keeps the work directory with its logs.
set -uo pipefail
case "${1:-}" in
*.exe)
    . "$(dirname "${BASH_SOURCE[0]}")/../windows/fixed-layout.sh"
    wine_fixed_layout "${BASH_SOURCE[0]}" "$@"
    ;;
esac

exe=$(realpath "${1:?program}")
scenario=${2:?scenario}
desktop=${3:-bare}
picture_out=${4:-}
dark=no
case "$desktop" in *:dark) desktop=${desktop%:dark} dark=yes ;; esac
case "$exe" in *.exe)
    [ "$desktop" = bare ] || { echo "e2e $scenario: under Wine the desktop is bare" >&2; exit 1; }
    desktop=wine
    ;;
esac
here=$(dirname "$(realpath "$0")")
. "$here/../support/display.sh"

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
skip() {
    echo "e2e $scenario: skipped, $*"
    exit 77
}
passed() {
    echo "e2e $scenario: passed"
    exit 0
}
# Says what the scenario did not check here, and why.
not_here() { echo "e2e $scenario: not checked on $desktop: $*"; }

need_qt_plugin() { # KIND/NAME.so PACKAGE
    local dir
    dir=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null) || dir=$(qtpaths --query QT_INSTALL_PLUGINS)
    [ -e "$dir/$1" ] || skip "Qt's $1 is missing (scripts/bootstrap installs $2)"
}

[ -f "$here/desktops/$desktop.sh" ] || fail "unknown desktop $desktop"
scenario_file=$scenario row=""
if [ ! -f "$here/scenarios/$scenario.sh" ] && [ "${scenario#*-}" != "$scenario" ]; then
    scenario_file=${scenario%%-*} row=${scenario#*-}
fi
[ -f "$here/scenarios/$scenario_file.sh" ] || fail "unknown scenario"
# What a scenario may ask of the desktop before it starts, and may define.
screen=1600x1200 # the screen's (on Wayland, the output's) size in device pixels
scale=1          # the desktop's scale: Xft.dpi 96 times it, or the output's scale
display=yes      # no: the program runs without any display
# yes: the keyboard's keymap has '-' and '.' at codes of the digit row (10 to 19) and no
# digit on those keys, where the desktop can put them (symbols_on_digit_row_here).
symbols_on_digit_row=no
symbols_on_digit_row_here=no
setup_scenario() { :; }
launch_prefix=()
theme_taken() { :; }     # after each start: the desktop's theme is the one the program took
program_ended() { :; }   # after each end: what the desktop saw of it
desktop_evidence() { :; }
program_args() { [ "$#" -eq 0 ] || printf '%s\0' "$@"; }
xvfb_pid=""
run_as=()
picture_tools=()
no_picture=""
scenario_stop() { :; } # at the end: what the scenario started itself
rows=""                # a scenario that is a table: a header line, then one line per row
. "$here/desktops/$desktop.sh"
. "$here/scenarios/$scenario_file.sh"
[ "$symbols_on_digit_row" = no ] || [ "$symbols_on_digit_row_here" = yes ] ||
    fail "$desktop cannot put symbols at the digit row's codes (the matrix's list says why)"
# The row's line: its name, then its fields.
row_line=""
if [ -n "$row" ]; then
    row_line=$(awk -v row="$row" 'NR > 2 && $1 == row' <<<"$rows")
    [ -n "$row_line" ] || fail "no row $row in the table of $scenario_file"
elif [ -n "$rows" ]; then
    fail "a table: name one of its rows as $scenario-ROW"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tallyfold-e2e.XXXXXX") || exit 1
# E2E_BASE_NAME: the base directory's name, for names a shell or a file manager may mangle.
base="$work/${E2E_BASE_NAME:-base}"
mkdir "$base" "$work/runtime" "$work/home" "$work/config" "$work/cache" "$work/data" \
    "$work/config-dirs" && chmod 700 "$work/runtime"
# No configuration of the machine's (/etc/xdg) either; its data only as Debian installs it.
export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home" XDG_CONFIG_HOME="$work/config" \
    XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data" XDG_CONFIG_DIRS="$work/config-dirs" \
    XDG_DATA_DIRS=/usr/share
# The locale is the test's own too (without a UTF-8 one, Qt says so on stderr).
export LC_ALL=C.UTF-8
# The test's display has no session bus; keep the program off the developer's one.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_FONT_DPI \
    QT_ENABLE_HIGHDPI_SCALING QT_SCALE_FACTOR_ROUNDING_POLICY QT_USE_PHYSICAL_DPI \
    QT_WAYLAND_DISABLE_WINDOWDECORATION QT_WAYLAND_DECORATION \
    AT_SPI_BUS_ADDRESS
# Nothing of the developer's own desktop comes in: each desktop sets what its session
# would, and the configuration is a fresh one.
unset XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP XDG_SESSION_TYPE DESKTOP_SESSION \
    KDE_FULL_SESSION KDE_SESSION_VERSION GNOME_DESKTOP_SESSION_ID GTK_THEME \
    QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE QT_LOGGING_RULES SWAYSOCK

app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
    scenario_stop
    [ "$display" = no ] || desktop_stop
    # E2E_KEEP=1: the logs stay, for a look at a failure.
    if [ "${E2E_KEEP:-}" = 1 ]; then echo "e2e $scenario: kept $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT
# A signal ends the test through the same clean-up, so no desktop outlives it.
trap 'exit 1' INT TERM HUP PIPE

desktop_environment
if [ "$display" = yes ]; then
    for tool in "${desktop_tools[@]}"; do
        command -v "$tool" >/dev/null || skip "$tool is missing (scripts/bootstrap installs it)"
    done
fi
# The scenario's own wrapper around the program (a mount namespace, say), and its setup.
wrap=()
setup_scenario
[ "$display" = no ] || desktop_start

# Starts the program with the given arguments, the desktop's way inside the scenario's
# wrapper, and waits until its window is up and has the keyboard.
start() {
    local args=()
    mapfile -d '' args < <(program_args "$@")
    "${wrap[@]}" "${launch_prefix[@]}" "$exe" "${args[@]}" >"$work/app.log" 2>&1 &
    app_pid=$!
    # Under Wine the first start in a fresh prefix sets the prefix up.
    up_or_gone() { [ -n "$(window_ids '^Tallyfold v\.1\.0$')" ] || ! kill -0 "$app_pid"; }
    within 60 up_or_gone
    main=$(window_ids '^Tallyfold v\.1\.0$' | head -n1)
    [ -n "$main" ] || stuck "the window did not appear"
    give_focus "$main" || stuck "the window did not get the keyboard"
    theme_taken
}

stop() {
    kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
    app_pid=""
}

# A liveness bound ran out: what the desktop shows, the protocol log where there is one,
# and where the program's threads stand, so that the failure explains itself.
stuck() {
    {
        echo "e2e $scenario: $1; the state of things:"
        desktop_evidence
        if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then
            local pid=$app_pid child
            # The program itself, not a wrapper that waits for it.
            while child=$(cat "/proc/$pid/task/$pid/children" 2>/dev/null) && [ -n "$child" ]; do
                pid=${child%% *}
            done
            echo "--- the program's stacks (pid $pid):"
            if command -v gdb >/dev/null; then
                timeout 60 gdb -batch -p "$pid" -ex 'thread apply all bt' 2>&1 |
                    grep -e '^Thread' -e '^#' | head -n 200
            else
                echo "(gdb is missing: scripts/bootstrap installs it)"
            fi
        fi
    } >&2
    fail "$1"
}

# Waits for the program to end and checks that it ended with 0. The bound is generous: the
# sanitizers' leak check at exit, with whole stacks, takes seconds on two busy CPUs.
ended() { ! kill -0 "$app_pid" 2>/dev/null; }
ends_with_zero() {
    within 60 ended || stuck "the program did not end within 60 s"
    wait "$app_pid"
    local rc=$?
    app_pid=""
    [ "$rc" -eq 0 ] || fail "exit code $rc"
    program_ended
}

# The windows of TITLE other than those given, newest first.
other_windows() { # TITLE ID...
    local title=$1
    shift
    window_ids "$title" | grep -vxF -e "${@:-}" | tac
}
# Waits for a window of TITLE other than those given, and prints it.
new_window() { # TITLE ID...
    local title=$1
    shift
    one_new() { [ -n "$(other_windows "$title" "$@")" ]; }
    within 60 one_new "$@" || return 1
    other_windows "$title" "$@" | head -n1
}
count_named() { [ "$(window_ids "$1" | grep -c .)" -eq "$2" ]; }

# Dismisses N error boxes: each comes alone, once the one before it went.
dismiss_boxes() {
    local n last=()
    for ((n = 1; n <= $1; n++)); do
        box=$(new_window '^Error$' "${last[@]}") || stuck "box $n did not appear; created: $(listing)"
        count_named '^Error$' 1 || fail "more than one box"
        dismiss "$box"
        last=("$box")
    done
}

# Dismisses the box BOX with Enter, once it has the keyboard.
dismiss() {
    give_focus "$1" || stuck "the box did not get the keyboard"
    keys Return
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

# A base directory made for the program, which may run as another user.
new_base() {
    mkdir -- "$1" || fail "cannot make $1"
    [ "${#run_as[@]}" -eq 0 ] || chown 65534:65534 "$1"
}

listing() { (cd "$base" && find . -mindepth 1 -maxdepth 1 -printf '%f\n' | sort | tr '\n' ' '); }
created() { # WHAT: the base holds exactly these, as "name name "
    [ "$(listing)" = "$1" ] || fail "created: $(listing)"
}

# The window WINDOW once it is drawn (two pictures in a row the same), without the name
# field, whose caret blinks: picture WINDOW SCALE OUT.png
picture() {
    local window=$1 scale=$2 out=$3 tries=40
    local field="rectangle $((20 * scale)),$((35 * scale)) $((139 * scale)),$((59 * scale))"
    local previous=""
    while :; do
        sleep 0.1
        take_picture "$window" "$work/shot.png" || fail "cannot take a picture of the window"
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
# True where the desktop can take pictures, with the tools for it; else says why not.
can_picture() {
    if [ -n "$no_picture" ]; then
        not_here "$1: $no_picture"
        return 1
    fi
    local tool
    for tool in "${picture_tools[@]}"; do
        command -v "$tool" >/dev/null || skip "$tool is missing (scripts/bootstrap installs it)"
    done
}

[ "$display" = no ] || [ "${starts:-}" = self ] || start "$base"
run_scenario
passed
