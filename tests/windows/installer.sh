#!/usr/bin/env bash
# The Windows installer under Wine, in a prefix of its own:
#   installer.sh EXE [ICON]   package this tallyfold.exe (and this .ico for its entry)
# Builds the package twice (the same bytes), checks the program's version in its File table
# and two of Windows Installer's validation rules in its tables (ICE60, ICE64), installs it
# silently, checks files, shortcut, installed-programs entry and context-menu command
# lines, makes a series with the installed program started from each context-menu
# entry's command line (a folder with a space, a folder's background on a drive root, a
# drive) and from the Start-menu shortcut, upgrades to a newer version, refuses the
# older one, uninstalls, and compares the registry and the files with the state before.
# Exit 0: passed, 1: failed, 77: a tool is missing (the test is skipped).
set -uo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/fixed-layout.sh"
wine_fixed_layout "${BASH_SOURCE[0]}" "$@"

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
exe=${1:?"usage: installer.sh EXE [ICON]"}
icon=${2:-}

fail() {
    echo "windows.installer: FAILED: $*" >&2
    for log in verb.log install.log; do
        if [ -s "${work:-}/$log" ]; then
            echo "--- $log:" >&2
            tail -n 40 "$work/$log" >&2
        fi
    done
    exit 1
}
step() { echo "windows.installer: $*"; }

. "$(dirname "${BASH_SOURCE[0]}")/../support/display.sh"
. "$(dirname "${BASH_SOURCE[0]}")/program-window.sh"

for tool in wine wineserver winepath wixl msidump msiinfo x86_64-w64-mingw32-gcc \
    Xvfb openbox xdotool convert python3 iconv; do
    if ! command -v "$tool" >/dev/null; then
        echo "windows.installer: skipped, $tool is missing (scripts/bootstrap installs it)"
        exit 77
    fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tallyfold-msi-test.XXXXXX") || exit 1
verb_pid="" wm_pid="" xvfb_pid=""
cleanup() {
    [ -n "$verb_pid" ] && kill "$verb_pid" 2>/dev/null
    # Only the server of this test's own prefix: the one it inherited may be a session's.
    [ "${WINEPREFIX:-}" = "$work/prefix" ] && [ -d "$WINEPREFIX" ] && wineserver -k 2>/dev/null
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# Everything Wine and the window manager write stays in the work folder; the menu builder
# would put the Start-menu entry into the desktop's menus.
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/home/.config"
export XDG_DATA_HOME="$work/home/.local/share" XDG_CACHE_HOME="$work/home/.cache"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEARCH=win64
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=;mshtml="
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

tools="$work/tools"
mkdir "$tools"
x86_64-w64-mingw32-gcc -O2 -s -o "$tools/shellverb.exe" "$here/shellverb.c" ||
    fail "cannot build shellverb.exe"
[ -f "$exe" ] || fail "no such program: $exe"

licence="$root/LICENSE"
if [ ! -f "$licence" ]; then
    licence="$work/LICENSE"
    echo "placeholder licence text for the installer test" >"$licence"
fi
readme="$root/packaging/windows/README.txt"

# --- the package, built twice -----------------------------------------------------------
make() { # README VERSION OUTDIR
    "$root/packaging/windows/make-installer" "$exe" "$licence" "$1" "$2" "$3" ${icon:+"$icon"} \
        >/dev/null
}
make "$readme" 1.0.0 "$work/a" || fail "make-installer 1.0.0"
sleep 1 # a second apart, so a time stamped into the tables would show
make "$readme" 1.0.0 "$work/b" || fail "make-installer 1.0.0, again"
# The next version brings a changed readme, to see the upgrade put it in place.
{ cat "$readme"; echo "Changes in 1.0.1: none but this line."; } >"$work/README-next.txt"
make "$work/README-next.txt" 1.0.1 "$work/next" || fail "make-installer 1.0.1"
msi="$work/a/tallyfold-1.0.0-windows-x64.msi"
next="$work/next/tallyfold-1.0.1-windows-x64.msi"

# msidump writes binary columns below its current folder whatever -d says.
dump() { mkdir "$2" && (cd "$2" && msidump -t -s -d . "$1" >/dev/null) || fail "msidump $1"; }
dump "$msi" "$work/dump-a"
if ! cmp -s "$msi" "$work/b/tallyfold-1.0.0-windows-x64.msi"; then
    dump "$work/b/tallyfold-1.0.0-windows-x64.msi" "$work/dump-b"
    diff -r "$work/dump-a" "$work/dump-b" >&2
    fail "two builds of one version differ (above: their tables, streams and summaries)"
fi
# The package code (summary property 9) is the package's own: another package, another code.
package_code() { msiinfo suminfo "$1" | sed -n 's/^Revision number (UUID): //p'; }
code=$(package_code "$msi") code_next=$(package_code "$next")
[[ $code =~ ^\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\}$ ]] || fail "package code '$code'"
[ "$code" != "$code_next" ] || fail "1.0.0 and 1.0.1 have one package code, $code"
created=$(TZ=UTC msiinfo suminfo "$msi" | sed -n 's/^Created: //p')
step "two builds: the same bytes; package codes $code and $code_next (1.0.1), created $created"
# Versioned, so that Windows Installer compares versions rather than dates: the exe's own.
project_version=$(sed -n 's/^project(Tallyfold VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
exe_row=$(grep '^tallyfold.exe'$'\t' "$work/dump-a/File.idt" | tr -d '\r' | cut -f5,6)
[ "$exe_row" = "$project_version.0.0"$'\t'1033 ] ||
    fail "File table: tallyfold.exe has version and language '$exe_row', not $project_version.0.0 and 1033"
step "File table: tallyfold.exe $project_version.0.0, language 1033"
# Two of the rules of Windows Installer's validation, read from the tables as msiinfo exports
# them. ICE60: a versioned file has a language and no hash (the hash is for unversioned
# files). ICE64: each folder of the user's profile that the package may create, below the
# profile's own folders, is removed on uninstall (a RemoveFile row without a file name).
for table in File MsiFileHash Directory RemoveFile; do
    msiinfo export "$msi" "$table" >"$work/$table.idt" || fail "msiinfo export $table"
done
ice=$(python3 - "$work" <<'PY'
import sys
def rows(table):
    lines = open("%s/%s.idt" % (sys.argv[1], table), encoding="utf-8", errors="replace").read().splitlines()
    head = lines[0].split("\t")
    return [dict(zip(head, line.split("\t") + [""] * len(head))) for line in lines[3:]]
files = {r["File"]: r for r in rows("File")}
hashed = {r["File_"] for r in rows("MsiFileHash")}
faults = []
for name, r in files.items():
    # A version naming another file is a companion file's, not a version.
    if r["Version"] and r["Version"] not in files:
        if not r["Language"]:
            faults.append("ICE60: %s is versioned and has no language" % name)
        if name in hashed:
            faults.append("ICE60: %s is versioned and has a row in MsiFileHash" % name)
profile = {"AppDataFolder", "LocalAppDataFolder", "PersonalFolder", "ProgramMenuFolder",
           "StartMenuFolder", "StartupFolder", "DesktopFolder", "FavoritesFolder",
           "MyPicturesFolder", "NetHoodFolder", "PrintHoodFolder", "RecentFolder",
           "SendToFolder", "TemplateFolder"}
parent = {r["Directory"]: r["Directory_Parent"] for r in rows("Directory")}
removed = {r["DirProperty"] for r in rows("RemoveFile") if not r["FileName"]}
for d in parent:
    up = parent[d]
    while up and up not in profile:
        up = parent.get(up)
    if up and d not in profile and d not in removed:
        faults.append("ICE64: %s is in the profile (%s) and not in RemoveFile" % (d, up))
print("\n".join(faults))
PY
) || fail "cannot read the tables"
[ -z "$ice" ] || fail "the package breaks validation rules:"$'\n'"$ice"
step "ICE60 and ICE64: versioned files unhashed, the profile's folders removed on uninstall"
product=$(sed -n 's/^ProductCode\t//p' "$work/dump-a/Property.idt" | tr -d '\r')

# --- display, window manager, prefix ----------------------------------------------------
start_xvfb "$work" 1024x768 || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
openbox >"$work/openbox.log" 2>&1 &
wm_pid=$!

wineboot -i >"$work/install.log" 2>&1 || fail "wineboot"
wineserver -w
wpath() { wine cmd /c echo "$1" 2>/dev/null | tr -d '\r'; }
local_app_data=$(wpath '%LOCALAPPDATA%')
app_data=$(wpath '%APPDATA%')
[ -n "$local_app_data" ] && [ -n "$app_data" ] || fail "no profile folders in the prefix"
install_dir="$local_app_data\\Programs\\Tallyfold"
install_unix=$(winepath -u "$install_dir")
menu_unix=$(winepath -u "$app_data\\Microsoft\\Windows\\Start Menu\\Programs")

# A neighbour in the same places, which the uninstall must leave alone.
wine reg add 'HKCU\Software\Classes\Directory\shell\Other\command' /ve /d 'other.exe "%1"' \
    /f >/dev/null 2>&1 || fail "reg add"
mkdir -p "$(winepath -u "$local_app_data\\Programs\\Other")" "$menu_unix"
echo keep >"$(winepath -u "$local_app_data\\Programs\\Other\\keep.txt")"
wineserver -w

snapshot() {
    local name=$1
    wine reg export 'HKCU\Software' "$work/$name-hkcu.reg" /y >/dev/null 2>&1 &&
        wine reg export 'HKLM\Software' "$work/$name-hklm.reg" /y >/dev/null 2>&1 ||
        fail "reg export"
    cat "$work/$name-hkcu.reg" "$work/$name-hklm.reg" | iconv -f UTF-16 -t UTF-8 |
        tr -d '\r' >"$work/$name.reg.txt"
    (cd "$WINEPREFIX/drive_c" && find . -path ./windows/temp -prune -o \
        -path './users/*/Temp' -prune -o -print | LC_ALL=C sort) >"$work/$name.files"
}
snapshot before

# --- install ----------------------------------------------------------------------------
wine msiexec /i "$(winepath -w "$msi")" /qn >>"$work/install.log" 2>&1 ||
    fail "silent install exited with $?"
wineserver -w
for f in tallyfold.exe LICENSE.txt README.txt; do
    [ -f "$install_unix/$f" ] || fail "$install_dir\\$f is missing"
done
cmp -s "$exe" "$install_unix/tallyfold.exe" || fail "the installed program is not the one given"
cmp -s "$licence" "$install_unix/LICENSE.txt" || fail "the installed licence differs"
cmp -s "$readme" "$install_unix/README.txt" || fail "the installed readme differs"
[ -f "$menu_unix/Tallyfold.lnk" ] || fail "no Start-menu shortcut"
grep -a -q 'tallyfold.exe' "$menu_unix/Tallyfold.lnk" || fail "the shortcut does not name the program"
step "installed into $install_dir, shortcut in the Start menu"

reg_value() { # KEY [NAME]: the value's data as reg query prints it
    local args=(/ve)
    [ $# -gt 1 ] && args=(/v "$2")
    wine reg query "$1" "${args[@]}" 2>/dev/null | tr -d '\r' |
        sed -n 's/^ *[^ ].*  *REG_[A-Z_]*  *//p' | head -n1
}
classes='HKCU\Software\Classes\Directory'
folder_verb="$classes\\shell\\Tallyfold"
background_verb="$classes\\Background\\shell\\Tallyfold"
drive_verb='HKCU\Software\Classes\Drive\shell\Tallyfold'
want_folder="\"$install_dir\\tallyfold.exe\" \"%1\""
want_background="\"$install_dir\\tallyfold.exe\" \"%V\""
[ "$(reg_value "$folder_verb\\command")" = "$want_folder" ] ||
    fail "folder verb: $(reg_value "$folder_verb\\command")"
[ "$(reg_value "$background_verb\\command")" = "$want_background" ] ||
    fail "background verb: $(reg_value "$background_verb\\command")"
[ "$(reg_value "$drive_verb\\command")" = "$want_folder" ] ||
    fail "drive verb: $(reg_value "$drive_verb\\command")"
for verb in "$folder_verb" "$background_verb" "$drive_verb"; do
    [ "$(reg_value "$verb" Icon)" = "$install_dir\\tallyfold.exe,0" ] ||
        fail "menu icon: $(reg_value "$verb" Icon)"
    # The program takes one folder.
    [ "$(reg_value "$verb" MultiSelectModel)" = Single ] ||
        fail "$verb: MultiSelectModel '$(reg_value "$verb" MultiSelectModel)', not Single"
    # reg prints through the console's code page; the export keeps the text as it is.
    wine reg export "$verb" "$work/verb.reg" /y >/dev/null 2>&1 || fail "reg export $verb"
    iconv -f UTF-16 -t UTF-8 "$work/verb.reg" | grep -q '^@="Make numbered folders here…"' ||
        fail "the menu text of $verb is not 'Make numbered folders here…'"
done
step "context menus: $want_folder (folder, drive) and $want_background, each for one folder"

# Windows keeps a per-user package's entry under HKEY_CURRENT_USER, Wine under
# HKEY_LOCAL_MACHINE: either counts, never both.
uninstall='Software\Microsoft\Windows\CurrentVersion\Uninstall'
arp_of() { # PRODUCT: the entry's key
    local hive found=""
    for hive in HKCU HKLM; do
        if [ "$(reg_value "$hive\\$uninstall\\$1" DisplayName)" = Tallyfold ]; then
            [ -z "$found" ] || fail "installed-programs entries in both HKCU and HKLM"
            found="$hive\\$uninstall\\$1"
        fi
    done
    [ -n "$found" ] || fail "no installed-programs entry for $1"
    echo "$found"
}
arp=$(arp_of "$product") || exit 1
[ "$(reg_value "$arp" DisplayVersion)" = 1.0.0 ] || fail "entry version: $(reg_value "$arp" DisplayVersion)"
[ "$(reg_value "$arp" Publisher)" = "The Tallyfold developers" ] || fail "entry publisher"
[ "$(reg_value "$arp" InstallLocation)" = "$install_dir\\" ] ||
    fail "entry install location: $(reg_value "$arp" InstallLocation)"
# The links and the contact are the project's one homepage and address: the metainfo's, and
# the address the program's window shows.
homepage=$(sed -n 's|.*<url type="homepage">\(.*\)</url>.*|\1|p' "$root/data/org.example.Tallyfold.metainfo.xml")
contact=$(sed -n 's|.*<update_contact>\(.*\)</update_contact>.*|\1|p' "$root/data/org.example.Tallyfold.metainfo.xml")
grep -q "ContactAddress = \"$contact\";" "$root/app/Settings.h" ||
    fail "the metainfo's address $contact is not the window's (app/Settings.h)"
for pair in "URLInfoAbout=$homepage" "HelpLink=$homepage" "Contact=$contact" \
    "Comments=Creates a numbered series of empty folders." NoRepair=0x1 NoModify=0x1; do
    [ "$(reg_value "$arp" "${pair%%=*}")" = "${pair#*=}" ] ||
        fail "entry ${pair%%=*}: '$(reg_value "$arp" "${pair%%=*}")', not '${pair#*=}'"
done
icon=$(wine reg query 'HKCU\Software\Microsoft\Installer\Products' /s 2>/dev/null | tr -d '\r' |
    sed -n 's/^ *ProductIcon  *REG_SZ  *//p')
[ -n "$icon" ] || fail "the entry has no icon"
cmp -s "$(winepath -u "$icon")" "$work/dump-a/_Streams/Icon.tallyfold.ico" ||
    fail "the entry's icon $icon is not the package's"
step "installed programs ($arp): Tallyfold 1.0.0, The Tallyfold developers, in $install_dir, $homepage, $contact, no repair or modify, icon $icon"

# --- the installed program, started from each context-menu entry ------------------------
drive="$work/drive t"
mkdir -p "$drive/My series"
ln -s "$drive" "$WINEPREFIX/dosdevices/t:"

verb_ended() { ! kill -0 "$verb_pid"; }
# Starts the command after it and types the typical run.
typical_run() {
    "$@" >"$work/verb.log" 2>&1 &
    verb_pid=$!
    local why
    why=$(type_typical_run) || fail "$why"
    within 20 verb_ended || fail "the program did not end"
    wait "$verb_pid"
    local rc=$?
    verb_pid=""
    [ "$rc" -eq 0 ] || fail "the program exited with $rc"
}
listing() { (cd "$1" && find . -mindepth 1 -maxdepth 1 -printf '%f\n' | LC_ALL=C sort | tr '\n' ' '); }

typical_run wine "$tools/shellverb.exe" 'Software\Classes\Directory\shell\Tallyfold\command' \
    'T:\My series'
[ "$(head -n1 "$work/verb.log" | tr -d '\r')" = "\"$install_dir\\tallyfold.exe\" \"T:\\My series\"" ] ||
    fail "folder verb started: $(head -n1 "$work/verb.log")"
[ "$(listing "$drive/My series")" = "disc01 disc02 disc03 " ] ||
    fail "folder verb created: $(listing "$drive/My series")"
step "folder menu on 'T:\\My series': disc01 disc02 disc03"

typical_run wine "$tools/shellverb.exe" \
    'Software\Classes\Directory\Background\shell\Tallyfold\command' 'T:\'
[ "$(head -n1 "$work/verb.log" | tr -d '\r')" = "\"$install_dir\\tallyfold.exe\" \"T:\\\"" ] ||
    fail "background verb started: $(head -n1 "$work/verb.log")"
[ "$(listing "$drive")" = "My series disc01 disc02 disc03 " ] ||
    fail "background verb on T:\\ created: $(listing "$drive")"
step "background menu on 'T:\\' (trailing backslash): disc01 disc02 disc03"

drive_u="$work/drive u"
mkdir -p "$drive_u"
ln -s "$drive_u" "$WINEPREFIX/dosdevices/u:"
typical_run wine "$tools/shellverb.exe" 'Software\Classes\Drive\shell\Tallyfold\command' 'U:\'
[ "$(head -n1 "$work/verb.log" | tr -d '\r')" = "\"$install_dir\\tallyfold.exe\" \"U:\\\"" ] ||
    fail "drive verb started: $(head -n1 "$work/verb.log")"
[ "$(listing "$drive_u")" = "disc01 disc02 disc03 " ] || fail "drive verb on U:\\ created: $(listing "$drive_u")"
step "drive menu on 'U:\\': disc01 disc02 disc03"

# From the Start menu there is no folder: the series goes into the shortcut's working folder.
documents=$(winepath -u "$(wpath '%USERPROFILE%')\\Documents")
typical_run wine start /wait /unix "$menu_unix/Tallyfold.lnk"
# (Wine links Documents to the home folder, which holds other things.)
series_in() { listing "$1" | grep -o -E '(^| )disc[^ ]*' | tr -d ' ' | tr '\n' ' '; }
[ "$(series_in "$documents")" = "disc01 disc02 disc03 " ] ||
    fail "the Start-menu shortcut created in Documents: $(series_in "$documents")"
rmdir "$documents"/disc0[123]
step "Start-menu shortcut: disc01 disc02 disc03 in Documents"

# --- upgrade, downgrade -----------------------------------------------------------------
entries() {
    for hive in HKCU HKLM; do
        wine reg query "$hive\\$uninstall" /s 2>/dev/null
    done | tr -d '\r' | grep -c -E '^ *DisplayName +REG_SZ +Tallyfold$'
}
wine msiexec /i "$(winepath -w "$next")" /qn >>"$work/install.log" 2>&1 ||
    fail "the upgrade exited with $?"
wineserver -w
product_1=$(msiinfo export "$next" Property | sed -n 's/^ProductCode\t//p' | tr -d '\r')
[ "$product_1" != "$product" ] || fail "1.0.1 has the product code of 1.0.0"
[ "$(entries)" -eq 1 ] || fail "$(entries) installed-programs entries after the upgrade"
arp_1=$(arp_of "$product_1") || exit 1
[ "$(reg_value "$arp_1" DisplayVersion)" = 1.0.1 ] || fail "the entry is not 1.0.1 after the upgrade"
[ -f "$install_unix/tallyfold.exe" ] || fail "the upgrade lost the program"
cmp -s "$work/README-next.txt" "$install_unix/README.txt" || fail "the upgrade kept the old readme"
[ "$(reg_value "$folder_verb\\command")" = "$want_folder" ] || fail "the upgrade lost the verb"
step "upgrade 1.0.0 -> 1.0.1: one entry, 1.0.1"

if wine msiexec /i "$(winepath -w "$msi")" /qn >>"$work/install.log" 2>&1; then
    fail "installing 1.0.0 over 1.0.1 succeeded"
fi
wineserver -w
[ "$(entries)" -eq 1 ] && [ -f "$install_unix/tallyfold.exe" ] ||
    fail "the refused downgrade changed the installation"
step "1.0.0 over 1.0.1: refused, 1.0.1 stays"

# --- uninstall --------------------------------------------------------------------------
wine msiexec /x "$(winepath -w "$next")" /qn >>"$work/install.log" 2>&1 ||
    fail "silent uninstall exited with $?"
wineserver -w
snapshot after
# Windows Installer's own folders (its package cache and the per-user icon cache) stay, empty;
# they exist on every Windows.
diff "$work/before.files" "$work/after.files" | grep -E '^[<>]' |
    grep -v -x -E '> \./(windows/Installer|users/[^/]+/AppData/Roaming/Microsoft/Installer)' \
        >"$work/files.diff"
[ ! -s "$work/files.diff" ] ||
    fail "files differ after the uninstall:$(printf '\n%s' "$(cat "$work/files.diff")")"
# Windows Installer keeps its own empty bookkeeping keys; no value may come or go.
diff "$work/before.reg.txt" "$work/after.reg.txt" | grep -E '^[<>]' | grep -v -E '^[<>] $' |
    grep -v -E '^> \[HKEY_(CURRENT_USER\\Software\\Microsoft\\Installer|LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Installer)(\\[^]]*)?\]$' \
        >"$work/reg.diff"
[ ! -s "$work/reg.diff" ] ||
    fail "registry differs after the uninstall:$(printf '\n%s' "$(head -n 40 "$work/reg.diff")")"
[ "$(listing "$drive")" = "My series disc01 disc02 disc03 " ] ||
    fail "the uninstall touched the user's folders"
step "uninstall: registry and files as before the install (neighbours kept)"
echo "windows.installer: passed"
