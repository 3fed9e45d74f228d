#!/usr/bin/env bash
# The manifest as the built exe carries it (resource type 24, id 1), read back from the exe:
#   manifest.sh EXE
# well-formed XML with the UTF-8 code page and per-monitor (v2) DPI awareness, the newer
# setting and the older one for Windows before 10 version 1703.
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
[ "$rc" -eq 0 ] && echo "windows.manifest: passed"
exit "$rc"
