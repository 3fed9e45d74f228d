#!/usr/bin/env bash
# What the program does on the file system under Wine, started with a folder of the user's
# profile as its base, from a folder of its own and in a current folder of no concern to it:
#   files.sh EXE
# - the series "sp /x1" below the existing folder "sp " (a blank that ends an inner
#   component stays, as on Windows) is made, with no error box;
# - from start to exit, it looks up no file outside its own folder (and the folders on the
#   way to it), the Windows directory and the user's profile, where no other user can put
#   a file it would read (Wine's traces of the file names it resolves, WINEDEBUG=+file).
#   The folder it is started in is opened as its current one, and nothing in it may be
#   looked up. The host's fonts, which Wine itself loads into the process where Windows
#   would read C:\Windows\Fonts, are not the program's.
# In a prefix, home and display of its own (tests/windows/session.sh).
# Exit 0: passed, 1: failed, 77: a tool is missing (the test is skipped).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)

fail() {
    echo "windows.app.files: FAILED: $*" >&2
    exit 1
}
step() { echo "windows.app.files: $*"; }

if [ "${1:-}" != --in-session ]; then
    exe=${1:?"usage: files.sh EXE"}
    for tool in wine winepath wineserver Xvfb openbox xprop xdotool python3; do
        if ! command -v "$tool" >/dev/null; then
            echo "windows.app.files: skipped, $tool is missing (scripts/bootstrap installs it)"
            exit 77
        fi
    done
    [ -f "$exe" ] || fail "no such program: $exe"
    work=$(mktemp -d "${TMPDIR:-/tmp}/tallyfold-files.XXXXXX") || exit 1
    trap 'rm -rf "$work"' EXIT
    mkdir -p "$work/app" "$work/home" "$work/cwd"
    cp "$exe" "$work/app/tallyfold.exe"
    unset TALLYFOLD_WINE_SESSION TALLYFOLD_WINE_SESSION_DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
    HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
        XDG_CACHE_HOME="$work/home/.cache" WINEPREFIX="$work/prefix" \
        WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=;mshtml=" \
        bash "$here/session.sh" bash "$0" --in-session "$work"
    exit
fi

work=$2
. "$here/../support/display.sh"
export DISPLAY=$TALLYFOLD_WINE_SESSION_DISPLAY

profile=$(wine cmd /c echo '%USERPROFILE%' 2>/dev/null | tr -d '\r')
[ -n "$profile" ] && [ "$profile" != '%USERPROFILE%' ] || fail "no profile folder in the prefix"
base="$profile\\series"
base_unix=$(winepath -u "$base")
mkdir -p "$base_unix/sp "

cd "$work/cwd" || exit 1
WINEDEBUG=+file wine "$work/app/tallyfold.exe" "$base" >"$work/out.log" 2>"$work/trace.log" &
pid=$!
. "$here/program-window.sh"
why=$(focus_program_window) || { kill "$pid"; fail "$why"; }
xdotool type --delay 60 'sp /x'
xdotool key --delay 60 Tab Tab
xdotool type --delay 60 1
xdotool key --delay 60 Tab
xdotool type --delay 60 1
xdotool key --delay 60 Return
ended() { ! kill -0 "$pid"; }
if ! within 60 ended; then
    boxes=$(xdotool search --onlyvisible --name '^Error$' | wc -l)
    kill "$pid"
    fail "the program did not end ($boxes error boxes): 'sp /x1' below 'sp ' was refused"
fi
wait "$pid" || fail "the program exited with $?"
[ -d "$base_unix/sp /x1" ] || fail "no folder 'sp /x1': $(cd "$base_unix" && find . -mindepth 1)"
[ "$(cd "$base_unix" && find . -mindepth 1 | LC_ALL=C sort | tr '\n' ' ')" = "./sp  ./sp /x1 " ] ||
    fail "the base holds: $(cd "$base_unix" && find . -mindepth 1)"
step "'sp /x1' made below the folder 'sp '"

python3 - "$work/trace.log" "$(winepath -w "$work/app")" "$profile" "$(winepath -w "$work/cwd")" <<'PY'
import ntpath, re, sys

trace, app, profile, cwd = sys.argv[1:5]

def norm(path):
    return ntpath.normpath(path).rstrip("\\").lower()

app, profile, cwd = norm(app), norm(profile), norm(cwd)
windows = "c:\\windows"
ancestors = set()
parts = app.split("\\")
for i in range(1, len(parts)):
    ancestors.add("\\".join(parts[:i]))
ancestors.add(parts[0])
# Wine's own font files, loaded in the program's process from the host's font folders.
host_fonts = ("z:\\usr\\share\\fonts", "z:\\usr\\share\\wine\\fonts", "z:\\usr\\local\\share\\fonts")

def unescape(text):
    return text.encode().decode("unicode_escape")

# Every name Wine resolves to a host file: 'L"\??\C:\x" -> "/unix"' when found, 'L"x" not found
# in "/prefix/dosdevices/c:"' when not (the name then below that drive's root).
line_re = re.compile(r'nt_to_unix_file_name_no_root L"((?:[^"\\]|\\.)*)"(?: -> | not found in "([^"]*)")')
looked_up, unreadable = set(), set()
for line in open(trace, errors="replace"):
    m = line_re.search(line)
    if not m:
        continue
    name, root = unescape(m.group(1)), m.group(2)
    if name.startswith("\\??\\"):
        path = name[4:]
    elif root and re.search(r"/dosdevices/[a-z]:$", root):
        path = root[-2:] + "\\" + name
    else:
        unreadable.add(line.strip())
        continue
    looked_up.add(norm(path))

def allowed(path):
    if re.match(r"^[a-z]:", path) is None:
        return not path.startswith("unc\\")  # devices and pipes; never another machine
    for inside in (app, windows, profile) + host_fonts:
        if path == inside or path.startswith(inside + "\\"):
            return True
    # The folder it was started in is opened as its current one, nothing in it looked up.
    return path in ancestors or path == cwd

outside = sorted(p for p in looked_up if not allowed(p))
if unreadable:
    print("windows.app.files: FAILED: trace lines not understood:", *sorted(unreadable)[:10],
          sep="\n  ", file=sys.stderr)
    sys.exit(1)
if len(looked_up) < 20:
    print(f"windows.app.files: FAILED: only {len(looked_up)} lookups traced", file=sys.stderr)
    sys.exit(1)
if outside:
    print("windows.app.files: FAILED: lookups outside the program's folder, the Windows "
          "directory and the profile:", *outside, sep="\n  ", file=sys.stderr)
    sys.exit(1)
print(f"windows.app.files: {len(looked_up)} names looked up, all in {app}, {windows} or "
      f"{profile} (or Wine's host fonts)")
PY
[ $? -eq 0 ] || exit 1
echo "windows.app.files: passed"
