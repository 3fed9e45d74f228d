#!/usr/bin/env bash
# The Explorer command (tallyfold-shell.dll) under Wine, in a prefix and a session of its own:
#   explorer-command.sh DLL TEST-PROGRAM TALLYFOLD-EXE CLSID
# Registers the class under HKEY_LOCAL_MACHINE (Wine's COM does not read a user's classes)
# with the DLL beside tallyfold.exe in a folder whose name has a blank, then through
# explorer-command-test.exe: the title, the icon and the state for one folder, two, a file, a
# drive and This PC; the typical run in a folder named with blanks and non-Latin letters,
# started by Invoke; and, with a recorder in the program's place, the program, command line
# and working directory Invoke starts on such folders and on a drive, and that the folder
# stays free.
# Exit 0: passed, 1: failed, 77: a tool is missing (the test is skipped).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [ "${1:-}" != --in-session ]; then
    [ $# -eq 4 ] || { echo "usage: explorer-command.sh DLL TEST-PROGRAM TALLYFOLD-EXE CLSID" >&2; exit 2; }
    for tool in wine wineserver winepath x86_64-w64-mingw32-gcc Xvfb openbox xprop xdotool; do
        if ! command -v "$tool" >/dev/null; then
            echo "windows.explorer.command: skipped, $tool is missing (scripts/bootstrap installs it)"
            exit 77
        fi
    done
    for f in "$1" "$2" "$3"; do
        [ -f "$f" ] || { echo "windows.explorer.command: FAILED: no such file: $f" >&2; exit 1; }
    done
    work=$(mktemp -d "${TMPDIR:-/tmp}/tallyfold-explorer.XXXXXX") || exit 1
    trap 'rm -rf "$work"' EXIT
    export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/home/.config"
    export XDG_DATA_HOME="$work/home/.local/share" XDG_CACHE_HOME="$work/home/.cache"
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus"
    export WINEPREFIX="$work/prefix" WINEARCH=win64
    export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=;mshtml="
    unset WAYLAND_DISPLAY QT_QPA_PLATFORM TALLYFOLD_WINE_SESSION TALLYFOLD_WINE_SESSION_DISPLAY
    mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
    # session.sh ends its server, display and window manager when the run ends.
    bash "$here/session.sh" bash "$0" --in-session "$work" "$@"
    exit
fi
shift
work=$1 dll=$2 test_program=$3 exe=$4 clsid=$5
export DISPLAY=$TALLYFOLD_WINE_SESSION_DISPLAY

fail() {
    echo "windows.explorer.command: FAILED: $*" >&2
    [ -s "$work/run.log" ] && tail -n 30 "$work/run.log" >&2
    exit 1
}
step() { echo "windows.explorer.command: $*"; }
run() { bash "$here/wine-run.sh" "$@"; }

x86_64-w64-mingw32-gcc -O2 -s -municode -mwindows -o "$work/recorder.exe" \
    "$here/explorer-recorder.c" || fail "cannot build the recorder"
cp "$test_program" "$work/explorer-command-test.exe"

# register DIR: the class's server is DIR's DLL.
register() {
    local dll_win
    dll_win=$(winepath -w "$1/tallyfold-shell.dll")
    key="HKLM\\Software\\Classes\\CLSID\\$clsid\\InprocServer32"
    run reg add "$key" /ve /d "$dll_win" /f >/dev/null 2>&1 &&
        run reg add "$key" /v ThreadingModel /d Apartment /f >/dev/null 2>&1 ||
        fail "cannot register the class for $1"
}

# A drive T: with folders named as users name them.
drive="$work/drive t"
mkdir -p "$drive/My series" "$drive/Other" "$drive/Ordner – Jahr ж 日本" "$drive/a b  c"
echo text >"$drive/notes.txt"
ln -s "$drive" "$WINEPREFIX/dosdevices/t:"

# --- the real program ---------------------------------------------------------------------
app="$work/app folder"
mkdir -p "$app"
cp "$dll" "$app/tallyfold-shell.dll"
cp "$exe" "$app/tallyfold.exe"
register "$app"
app_win=$(winepath -w "$app")
run "$work/explorer-command-test.exe" check "$clsid" "$app_win" 'T:\My series' 'T:\Other' \
    'T:\notes.txt' 'T:\' >"$work/run.log" 2>&1 || fail "title, icon and state"
sed -n 's/^explorer-command: //p' "$work/run.log" | tr -d '\r' | sed 's/^/windows.explorer.command: /'

# The typical run, typed into the program Invoke started.
folder='T:\Ordner – Jahr ж 日本'
run "$work/explorer-command-test.exe" invoke "$clsid" "$folder" >"$work/run.log" 2>&1 &
invoke_pid=$!
. "$here/../support/display.sh"
. "$here/program-window.sh"
why=$(type_typical_run) || { kill "$invoke_pid"; fail "$why"; }
wait "$invoke_pid" || fail "Invoke, or the program it started"
made=$(cd "$drive/Ordner – Jahr ж 日本" && find . -mindepth 1 -printf '%f\n' | LC_ALL=C sort | tr '\n' ' ')
[ "$made" = "disc01 disc02 disc03 " ] || fail "the typical run in '$folder' made: $made"
step "Invoke on '$folder': the typical run made disc01 disc02 disc03 there"

# --- what Invoke starts, recorded ----------------------------------------------------------
recorded="$work/recorded app"
mkdir -p "$recorded"
cp "$dll" "$recorded/tallyfold-shell.dll"
cp "$work/recorder.exe" "$recorded/tallyfold.exe"
register "$recorded"
TALLYFOLD_RECORD=$(winepath -w "$work/record.txt") run "$work/explorer-command-test.exe" record \
    "$clsid" "$(winepath -w "$recorded")" 'T:\My series' 'T:\Ordner – Jahr ж 日本' 'T:\a b  c' \
    'T:\' >"$work/run.log" 2>&1 || fail "what Invoke started"
sed -n 's/^explorer-command: //p' "$work/run.log" | tr -d '\r' | sed 's/^/windows.explorer.command: /'
echo "windows.explorer.command: passed"
