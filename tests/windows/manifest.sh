#!/usr/bin/env bash
# The manifest as the built exe carries it (resource type 24, id 1), read back from the exe:
#   manifest.sh EXE
# well-formed XML with the UTF-8 code page and per-monitor (v2) DPI awareness, the newer
# setting and the older one for Windows before 10 version 1703. And the version strings
# (resource type 16) that Windows shows: the program's name as its description (Task
# Manager, the UAC prompt), a copyright line with its sign intact.
# Exit 0: passed, 1: failed, 77: a tool is missing (the test is skipped).
set -uo pipefail
exe=${1:?"usage: manifest.sh EXE"}
for tool in wrestool python3; do
    if ! command -v "$tool" >/dev/null; then
        echo "windows.manifest: skipped, $tool is missing (scripts/bootstrap installs it)"
        exit 77
    fi
done
manifest=$(mktemp "${TMPDIR:-/tmp}/tallyfold-manifest.XXXXXX") || exit 1
trap 'rm -f "$manifest"' EXIT
wrestool -x -R -t 24 -n 1 "$exe" >"$manifest" && [ -s "$manifest" ] || {
    echo "windows.manifest: FAILED: $exe has no manifest resource" >&2
    exit 1
}
python3 - "$manifest" <<'EOF'
import sys
import xml.etree.ElementTree as ET

settings = {
    "{http://schemas.microsoft.com/SMI/2019/WindowsSettings}activeCodePage": "UTF-8",
    "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}dpiAware": "true/pm",
    "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}dpiAwareness": "PerMonitorV2",
}
try:
    root = ET.parse(sys.argv[1]).getroot()
except ET.ParseError as error:
    sys.exit(f"windows.manifest: FAILED: not well-formed: {error}")
found = root.find("{urn:schemas-microsoft-com:asm.v3}application/"
                  "{urn:schemas-microsoft-com:asm.v3}windowsSettings")
if found is None:
    sys.exit("windows.manifest: FAILED: no windowsSettings")
failed = False
for tag, want in settings.items():
    values = [(e.text or "").strip() for e in found.findall(tag)]
    if values != [want]:
        print(f"windows.manifest: FAILED: {tag.split('}')[1]} is {values}, not [{want!r}]")
        failed = True
    else:
        print(f"windows.manifest: {tag.split('}')[1]} {want}")
sys.exit(1 if failed else 0)
EOF
rc=$?
[ "$rc" -eq 0 ] || exit "$rc"

wrestool -x -R -t 16 "$exe" >"$manifest" && [ -s "$manifest" ] || {
    echo "windows.manifest: FAILED: $exe has no version resource" >&2
    exit 1
}
python3 - "$manifest" <<'EOF'
import struct, sys

data = open(sys.argv[1], "rb").read()
strings = {}

# VS_VERSIONINFO and its children: length, value length, type, UTF-16 key, padding to 4,
# value, children (each block again aligned to 4).
def walk(offset, end):
    while offset + 6 <= end:
        length, value_length, kind = struct.unpack_from("<HHH", data, offset)
        if length == 0:
            return
        key_end = offset + 6
        while data[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = data[offset + 6:key_end].decode("utf-16-le")
        value = (key_end + 2 + 3) & ~3
        if kind == 1 and value_length:
            strings[key] = data[value:value + 2 * value_length].decode("utf-16-le").rstrip("\0")
            children = value + 2 * value_length
        else:
            children = value + value_length
        walk((children + 3) & ~3, offset + length)
        offset = (offset + length + 3) & ~3

walk(0, len(data))
want = {"FileDescription": "Tallyfold",
        "LegalCopyright": "Copyright \u00a9 2026 The Tallyfold developers",
        "ProductName": "Tallyfold"}
failed = False
for key, value in want.items():
    if strings.get(key) != value:
        print(f"windows.manifest: FAILED: {key} is {strings.get(key)!r}, not {value!r}")
        failed = True
    else:
        print(f"windows.manifest: {key} {value}")
sys.exit(1 if failed else 0)
EOF
rc=$?
[ "$rc" -eq 0 ] && echo "windows.manifest: passed"
exit "$rc"
