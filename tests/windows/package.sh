#!/usr/bin/env bash
# The identity package of a signed build, and the installer that registers it:
#   package.sh EXE DLL APPX-MANIFEST CLSID [ICON]
# Packs the build's AppxManifest.xml with the Explorer command's DLL (packaging/windows/
# make-msix), signs it as scripts/package-windows does with a throw-away certificate whose
# subject is the manifest's Publisher, and checks: the manifest read back from the package
# (external content, the surrogate COM class, the three menu item types naming that class,
# what it names in the install folder); the block map against the files (each 64 KiB block's
# SHA-256, the sizes, the local headers) and the content types; the signature verified, one
# changed byte refused, the same bytes when signed again, a certificate of another subject
# refused. Then the installer with the Explorer command, signed, under Wine in a prefix of its
# own: installed and uninstalled with Wine's own PowerShell (Wine has no AppX deployment), and
# with a stand-in for PowerShell that records how it is started and fails as a machine that
# cannot register the package does: the install succeeds with the classic verbs, the
# uninstall asks to remove the package, and each time the prefix is left as it was.
# Exit 0: passed, 1: failed, 77: a tool is missing (the test is skipped).
set -uo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/fixed-layout.sh"
wine_fixed_layout "${BASH_SOURCE[0]}" "$@"
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
exe=${1:?"usage: package.sh EXE DLL APPX-MANIFEST CLSID [ICON]"}
dll=${2:?} appx_manifest=${3:?} clsid=${4:?} icon=${5:-}

fail() {
    echo "windows.package: FAILED: $*" >&2
    exit 1
}
step() { echo "windows.package: $*"; }

for tool in osslsigncode openssl python3 wine wineserver winepath wixl msiinfo msibuild iconv \
    x86_64-w64-mingw32-gcc Xvfb; do
    if ! command -v "$tool" >/dev/null; then
        echo "windows.package: skipped, $tool is missing (scripts/bootstrap installs it)"
        exit 77
    fi
done
if ! why=$("$root/packaging/windows/sign" --can-sign-packages 2>&1); then
    echo "windows.package: skipped, $why"
    exit 77
fi
for f in "$exe" "$dll" "$appx_manifest"; do
    [ -f "$f" ] || fail "no such file: $f"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tallyfold-package-test.XXXXXX") || exit 1
xvfb_pid=""
cleanup() {
    [ -d "$work/prefix" ] && WINEPREFIX="$work/prefix" wineserver -k 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
sign=$root/packaging/windows/sign

# --- packed and signed --------------------------------------------------------------------
# The certificate's subject is the manifest's Publisher, as Windows wants it.
publisher=$(python3 -c 'import sys, xml.etree.ElementTree as ET
ns = "{http://schemas.microsoft.com/appx/manifest/foundation/windows10}"
print(ET.parse(sys.argv[1]).getroot().find(ns + "Identity").get("Publisher"))' "$appx_manifest") ||
    fail "cannot read the Publisher of $appx_manifest"
subject=$(python3 -c 'import sys; print("".join("/" + p for p in reversed(sys.argv[1].split(", "))))' "$publisher")
certificate() { # NAME SUBJECT
    openssl req -x509 -newkey rsa:3072 -nodes -days 1 -subj "$2" \
        -addext "extendedKeyUsage=codeSigning" -keyout "$work/$1-key.pem" -out "$work/$1.pem" \
        >"$work/openssl.log" 2>&1 || fail "openssl: $(cat "$work/openssl.log")"
}
certificate cert "$subject"
certificate other "/CN=Someone else"
export TALLYFOLD_SIGN_CERT="$work/cert.pem" TALLYFOLD_SIGN_KEY="$work/cert-key.pem"
SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null || echo 315532800)
export SOURCE_DATE_EPOCH
unset TALLYFOLD_SIGN_TIMESTAMP
[ "$("$sign" --publisher)" = "$publisher" ] ||
    fail "the certificate made from '$publisher' has the subject '$("$sign" --publisher)'"

# The DLL too, for a file of several blocks.
mkdir -p "$work/content/Assets"
cp "$appx_manifest" "$work/content/AppxManifest.xml"
cp "$dll" "$work/content/tallyfold-shell.dll"
"$root/packaging/windows/make-msix" "$work/content" "$work/unsigned.msix" || fail "make-msix"
for copy in a b; do
    cp "$work/unsigned.msix" "$work/$copy.msix"
    "$sign" "$work/$copy.msix" || fail "signing the package"
done
cmp -s "$work/a.msix" "$work/b.msix" || fail "two signatures of one package with one key differ"
osslsigncode verify -CAfile "$work/cert.pem" -in "$work/a.msix" >"$work/verify.log" 2>&1 ||
    fail "the signed package does not verify: $(tail -n 5 "$work/verify.log")"
step "packed and signed by '$publisher', verified; signed again: the same bytes"

cp "$work/unsigned.msix" "$work/other.msix"
if TALLYFOLD_SIGN_CERT="$work/other.pem" TALLYFOLD_SIGN_KEY="$work/other-key.pem" \
    "$sign" "$work/other.msix" 2>"$work/other.log"; then
    fail "a certificate of another subject signed the package"
fi
grep -q "is not the Publisher" "$work/other.log" || fail "no reason for the refusal: $(cat "$work/other.log")"
cmp -s "$work/unsigned.msix" "$work/other.msix" || fail "the refused signing changed the package"
step "a certificate of another subject: refused, '$(cat "$work/other.log")'"

# One byte of the manifest changed: the signature no longer holds.
python3 - "$work/a.msix" "$work/changed.msix" <<'PY' || fail "cannot change the package"
import sys
data = bytearray(open(sys.argv[1], "rb").read())
at = data.index(b"<DisplayName>Tallyfold") + len("<DisplayName>")
data[at] = ord("t")
open(sys.argv[2], "wb").write(data)
PY
if osslsigncode verify -CAfile "$work/cert.pem" -in "$work/changed.msix" >/dev/null 2>&1; then
    fail "a package changed after signing still verifies"
fi
step "one changed byte of the manifest: the signature no longer verifies"

# --- the manifest, the block map and the content types, read back -------------------------
python3 - "$work/a.msix" "$clsid" "$exe" "$root/packaging/windows/tallyfold.wxs" <<'PY' || exit 1
import base64, hashlib, re, struct, subprocess, sys, zipfile
import xml.etree.ElementTree as ET

path, clsid, exe, wxs = sys.argv[1], sys.argv[2].strip("{}").upper(), sys.argv[3], sys.argv[4]
failed = []
def check(ok, what):
    print(("windows.package: " if ok else "windows.package: FAILED: ") + what)
    if not ok:
        failed.append(what)

package = zipfile.ZipFile(path)
raw = open(path, "rb").read()
names = package.namelist()
check(names[-1] == "AppxSignature.p7x" and {"AppxManifest.xml", "AppxBlockMap.xml",
      "[Content_Types].xml"} <= set(names), f"the package holds {names}")
check(package.testzip() is None, "every entry reads back with its CRC")

F = "{http://schemas.microsoft.com/appx/manifest/foundation/windows10}"
UAP = "{http://schemas.microsoft.com/appx/manifest/uap/windows10}"
UAP10 = "{http://schemas.microsoft.com/appx/manifest/uap/windows10/10}"
D4 = "{http://schemas.microsoft.com/appx/manifest/desktop/windows10/4}"
D5 = "{http://schemas.microsoft.com/appx/manifest/desktop/windows10/5}"
COM = "{http://schemas.microsoft.com/appx/manifest/com/windows10}"
manifest = ET.fromstring(package.read("AppxManifest.xml"))
identity = manifest.find(F + "Identity")
check(identity.get("Name") == "Tallyfold" and identity.get("ProcessorArchitecture") == "x64",
      f"identity {identity.get('Name')} {identity.get('Version')} {identity.get('ProcessorArchitecture')}")
check(manifest.findtext(F + "Properties/" + UAP10 + "AllowExternalContent") == "true",
      "external content allowed")
apps = manifest.findall(F + "Applications/" + F + "Application")
check(len(apps) == 1 and apps[0].get("Executable") == "tallyfold.exe" and
      apps[0].get(UAP10 + "RuntimeBehavior") == "win32App", "one application, tallyfold.exe, a win32 app")
app = apps[0]
classes = app.findall(F + "Extensions/" + COM + "Extension[@Category='windows.comServer']/" +
                      COM + "ComServer/" + COM + "SurrogateServer/" + COM + "Class")
check([(c.get("Id").upper(), c.get("Path")) for c in classes] == [(clsid, "tallyfold-shell.dll")],
      f"the surrogate COM class {clsid} in tallyfold-shell.dll")
menus = app.findall(F + "Extensions/" + D4 + "Extension[@Category='windows.fileExplorerContextMenus']/" +
                    D4 + "FileExplorerContextMenus/" + D5 + "ItemType")
verbs = sorted((m.get("Type"), [v.get("Clsid").upper() for v in m.findall(D5 + "Verb")]) for m in menus)
check(verbs == [(t, [clsid]) for t in ("Directory", "Directory\\Background", "Drive")],
      f"Explorer's menu: {', '.join(t for t, _ in verbs)}, each with the class's verb")
# Everything it names is in the install folder, as the installer puts it there.
named = {app.get("Executable"), classes[0].get("Path") if classes else None,
         manifest.findtext(F + "Properties/" + F + "Logo")}
visual = app.find(UAP + "VisualElements")
named |= {visual.get("Square150x150Logo"), visual.get("Square44x44Logo")}
installed = set()
for name, source in re.findall(r'<File Id="[^"]*" Name="([^"]*)" Source="([^"]*)"', open(wxs).read()):
    installed.add(source.replace("/", "\\"))
missing = sorted(n for n in named if n not in installed)
check(not missing, f"what it names is installed: {sorted(named)}" + (f", missing {missing}" if missing else ""))

# The program's own manifest names this package, where the build gave it one.
try:
    exe_manifest = subprocess.run(["wrestool", "-x", "-R", "-t", "24", "-n", "1", exe],
                                  stdout=subprocess.PIPE, check=True).stdout
    msix = ET.fromstring(exe_manifest).find("{urn:schemas-microsoft-com:msix.v1}msix")
except (OSError, subprocess.CalledProcessError, ET.ParseError):
    msix = None
    print("windows.package: the exe's manifest is not read here (wrestool, icoutils)")
if msix is not None:
    check((msix.get("publisher"), msix.get("packageName"), msix.get("applicationId")) ==
          (identity.get("Publisher"), identity.get("Name"), app.get("Id")),
          f"the exe's manifest names the package: {msix.attrib}")
else:
    print("windows.package: the exe names no package (a build without a signing certificate)")

# The block map, against the files as they lie in the package.
BM = "{http://schemas.microsoft.com/appx/2010/blockmap}"
blockmap = ET.fromstring(package.read("AppxBlockMap.xml"))
check(blockmap.get("HashMethod") == "http://www.w3.org/2001/04/xmlenc#sha256", "the block map's hash is SHA-256")
listed = {}
for f in blockmap.findall(BM + "File"):
    name = f.get("Name").replace("\\", "/")
    listed[name] = f
    info = package.getinfo(name)
    data = package.read(name)
    fixed = struct.unpack_from("<IHHHHHIIIHH", raw, info.header_offset)
    lfh = 30 + fixed[9] + fixed[10]
    blocks = [b.get("Hash") for b in f.findall(BM + "Block")]
    want = [base64.b64encode(hashlib.sha256(data[i:i + 65536]).digest()).decode()
            for i in range(0, len(data), 65536)]
    stored = info.compress_type == zipfile.ZIP_STORED
    check(int(f.get("Size")) == len(data) and int(f.get("LfhSize")) == lfh and blocks == want and
          stored == all(b.get("Size") is None for b in f.findall(BM + "Block")),
          f"block map: {name}, {len(data)} bytes, local header {lfh}, {len(blocks)} blocks")
footprint = {"AppxBlockMap.xml", "[Content_Types].xml", "AppxSignature.p7x"}
check(set(listed) == set(names) - footprint, f"the block map lists every file but the footprint: {sorted(listed)}")

# Every part has its content type.
CT = "{http://schemas.openxmlformats.org/package/2006/content-types}"
types = ET.fromstring(package.read("[Content_Types].xml"))
defaults = {d.get("Extension").lower(): d.get("ContentType") for d in types.findall(CT + "Default")}
overrides = {o.get("PartName"): o.get("ContentType") for o in types.findall(CT + "Override")}
untyped = [n for n in names if n != "[Content_Types].xml" and "/" + n not in overrides
           and n.rsplit(".", 1)[-1].lower() not in defaults]
check(not untyped and overrides.get("/AppxSignature.p7x") == "application/vnd.ms-appx.signature" and
      overrides.get("/AppxManifest.xml") == "application/vnd.ms-appx.manifest+xml" and
      overrides.get("/AppxBlockMap.xml") == "application/vnd.ms-appx.blockmap+xml",
      "content types: every part" + (f", not {untyped}" if untyped else ""))
sys.exit(1 if failed else 0)
PY

# --- the signed installer with the Explorer command, under Wine ---------------------------
mkdir -p "$work/explorer/Assets"
cp "$dll" "$work/explorer/tallyfold-shell.dll"
"$sign" "$work/explorer/tallyfold-shell.dll" || fail "signing the DLL"
cp "$work/a.msix" "$work/explorer/tallyfold.msix"
for size in 48 256; do
    cp "$root/data/icons/org.example.Tallyfold-$size.png" "$work/explorer/Assets/tallyfold-$size.png"
done
cp "$exe" "$work/tallyfold.exe"
"$sign" "$work/tallyfold.exe" || fail "signing the exe"
msi=$("$root/packaging/windows/make-installer" --explorer "$work/explorer" "$work/tallyfold.exe" \
    "$root/LICENSE" "$root/packaging/windows/README.txt" 1.0.0 "$work/dist" ${icon:+"$icon"}) ||
    fail "make-installer --explorer"
"$sign" "$msi" || fail "signing the installer"
next=$("$root/packaging/windows/make-installer" --explorer "$work/explorer" "$work/tallyfold.exe" \
    "$root/LICENSE" "$root/packaging/windows/README.txt" 1.0.1 "$work/next" ${icon:+"$icon"}) ||
    fail "make-installer --explorer, 1.0.1"
"$sign" "$next" || fail "signing the next installer"
osslsigncode verify -CAfile "$work/cert.pem" -in "$msi" >/dev/null 2>&1 || fail "the installer does not verify"

# A failed registration never fails the install: the actions carry "continue" (0x40).
actions=$(msiinfo export "$msi" CustomAction | tr -d '\r' | awk -F'\t' '$1 ~ /Package$/ { print $1, $2 }')
while read -r action type; do
    [ $((type & 0x40)) -ne 0 ] || fail "$action (type $type) would fail the install"
done <<<"$actions"
[ "$(wc -l <<<"$actions")" -eq 2 ] || fail "the installer's package actions: $actions"

. "$here/../support/display.sh"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/home/.config"
export XDG_DATA_HOME="$work/home/.local/share" XDG_CACHE_HOME="$work/home/.cache"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEARCH=win64
# The stand-in below in PowerShell's place, rather than Wine's own.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=;mshtml=;powershell.exe=n"
unset TALLYFOLD_WINE_SESSION TALLYFOLD_WINE_SESSION_DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
start_xvfb "$work" 1024x768 || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
wineboot -i >"$work/wineboot.log" 2>&1 || fail "wineboot"
wineserver -w

wpath() { wine cmd /c echo "$1" 2>/dev/null | tr -d '\r'; }
install_dir="$(wpath '%LOCALAPPDATA%')\\Programs\\Tallyfold"
install_unix=$(winepath -u "$install_dir")
# The per-user programs' folder, as Windows has it (the installer leaves it, as the others do).
mkdir -p "$(dirname "$install_unix")"

snapshot() {
    wine reg export 'HKCU\Software' "$work/$1-hkcu.reg" /y >/dev/null 2>&1 &&
        wine reg export 'HKLM\Software' "$work/$1-hklm.reg" /y >/dev/null 2>&1 || fail "reg export"
    cat "$work/$1-hkcu.reg" "$work/$1-hklm.reg" | iconv -f UTF-16 -t UTF-8 | tr -d '\r' >"$work/$1.reg.txt"
    (cd "$WINEPREFIX/drive_c" && find . -path ./windows/temp -prune -o -path './users/*/Temp' -prune \
        -o -print | LC_ALL=C sort) >"$work/$1.files"
}
as_before() { # WHAT
    snapshot after
    diff "$work/before.files" "$work/after.files" | grep -E '^[<>]' |
        grep -v -x -E '> \./(windows/Installer|users/[^/]+/AppData/Roaming/Microsoft/Installer)' \
            >"$work/files.diff"
    [ ! -s "$work/files.diff" ] || fail "$1: files differ:$(printf '\n%s' "$(cat "$work/files.diff")")"
    diff "$work/before.reg.txt" "$work/after.reg.txt" | grep -E '^[<>]' | grep -v -E '^[<>] $' |
        grep -v -E '^> \[HKEY_(CURRENT_USER\\Software\\Microsoft\\Installer|LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Installer)(\\[^]]*)?\]$' \
            >"$work/reg.diff"
    [ ! -s "$work/reg.diff" ] || fail "$1: the registry differs:$(printf '\n%s' "$(head -n 40 "$work/reg.diff")")"
}
snapshot before

# Wine's own PowerShell, which has no AppX deployment to register the package with.
WINEDLLOVERRIDES=${WINEDLLOVERRIDES%;powershell.exe=n} wine msiexec /i "$(winepath -w "$msi")" /qn \
    >"$work/install.log" 2>&1 || fail "the install failed with $? where the package cannot be registered"
wineserver -w
[ -f "$install_unix/tallyfold.msix" ] && [ -f "$install_unix/tallyfold-shell.dll" ] ||
    fail "Wine's PowerShell: the package or the DLL is not installed"
WINEDLLOVERRIDES=${WINEDLLOVERRIDES%;powershell.exe=n} wine msiexec /x "$(winepath -w "$msi")" /qn \
    >"$work/uninstall.log" 2>&1 || fail "the uninstall failed with $?"
wineserver -w
as_before "after the install and uninstall with Wine's own PowerShell"
step "with Wine's own PowerShell: installed and uninstalled, nothing left behind"

# PowerShell as a machine has it that cannot register the package: it records how it was
# started, and fails.
x86_64-w64-mingw32-gcc -O2 -s -municode -mwindows -DTALLYFOLD_RECORDER_EXIT=1 \
    -o "$work/powershell.exe" "$here/explorer-recorder.c" || fail "cannot build the PowerShell stand-in"
powershell="$WINEPREFIX/drive_c/windows/system32/WindowsPowerShell/v1.0/powershell.exe"
mkdir -p "$(dirname "$powershell")"
cp "$work/powershell.exe" "$powershell"
record_unix="$work/powershell-record.txt"
TALLYFOLD_RECORD=$(winepath -w "$record_unix")
export TALLYFOLD_RECORD

system32=$(wpath '%SystemRoot%')\\system32
ps="$system32\\WindowsPowerShell\\v1.0\\powershell.exe"
want_call() { # ACTION: the program and its arguments
    echo "$ps | -NoProfile -NonInteractive -ExecutionPolicy Bypass -File \"$install_dir\\tallyfold-package.ps1\" $1 \"$install_dir\\.\""
}
# called: each start of the stand-in on a line, its program and its arguments (after the
# program in its command line, quoted or not).
called() {
    [ -f "$record_unix" ] || return 0
    tr -d '\r' <"$record_unix" | while IFS= read -r program && IFS= read -r line && IFS= read -r _; do
        line=${line#"\"$ps\" "}
        echo "$program | ${line#"$ps "}"
    done
}

wine msiexec /i "$(winepath -w "$msi")" /qn >"$work/install.log" 2>&1 ||
    fail "the install failed with $? when the registration failed"
wineserver -w
for f in tallyfold.exe tallyfold-shell.dll tallyfold.msix tallyfold-package.ps1 \
    Assets/tallyfold-48.png Assets/tallyfold-256.png; do
    [ -f "$install_unix/$f" ] || fail "$install_dir\\$f is missing"
done
cmp -s "$install_unix/tallyfold.msix" "$work/a.msix" || fail "the installed package is not the signed one"
[ "$(called)" = "$(want_call register)" ] ||
    fail "the registration started: $(called); want $(want_call register)"
wine reg query 'HKCU\Software\Classes\Directory\shell\Tallyfold\command' /ve >/dev/null 2>&1 ||
    fail "no classic folder verb"
step "installed with the Explorer command and the package; the registration ran and failed: $(called | tail -n1)"
step "the install went on, with the classic verbs"
rm -f "$record_unix"

# The next version replaces it: it registers its own package last, after the older version
# has gone (Wine's installer does not tell that one it is being replaced, so it removes the
# package first).
wine msiexec /i "$(winepath -w "$next")" /qn >"$work/upgrade.log" 2>&1 || fail "the upgrade failed with $?"
wineserver -w
calls=$(called)
[ "$(tail -n1 <<<"$calls")" = "$(want_call register)" ] &&
    ! grep -v -x -F -e "$(want_call unregister)" <<<"$calls" | grep -v -x -q -F "$(want_call register)" ||
    fail "the upgrade started: $calls; want $(want_call register) last"
step "upgraded to 1.0.1: the package registered last ($(wc -l <<<"$calls") PowerShell runs)"
rm -f "$record_unix"

wine msiexec /x "$(winepath -w "$next")" /qn >"$work/uninstall.log" 2>&1 ||
    fail "the uninstall failed with $?"
wineserver -w
[ "$(called)" = "$(want_call unregister)" ] ||
    fail "the removal started: $(called); want $(want_call unregister)"
rm -f "$record_unix"
# (The listing is of names: the stand-in in PowerShell's place is no new file.)
as_before "after the install and uninstall with a failing PowerShell"
step "uninstalled: the package's removal asked for, registry and files as before the install"
echo "windows.package: passed"
