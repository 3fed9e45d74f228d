#!/usr/bin/env bash
# The Windows download as a user gets it: unpacked into an empty folder, it holds the
# program, the licence and the readme and nothing else, and the program from there makes
# the typical series under Wine.
#   zip-test.sh ZIP
set -euo pipefail
zip=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/tallyfold-zip-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/unpacked"
(cd "$work/unpacked" && unzip -q "$zip")
listing=$(cd "$work/unpacked" && find . -mindepth 1 -printf '%P\n' | sort | tr '\n' ' ')
[ "$listing" = "LICENSE README.txt tallyfold.exe " ] || {
    echo "zip-test: unexpected contents: $listing" >&2
    exit 1
}
# Nothing but Windows' own libraries.
if command -v x86_64-w64-mingw32-objdump >/dev/null; then
    others=$(x86_64-w64-mingw32-objdump -p "$work/unpacked/tallyfold.exe" | sed -n 's/.*DLL Name: //p' |
        grep -viE '^(advapi32|authz|comdlg32|d3d11|d3d9|dwmapi|dwrite|dxgi|gdi32|imm32|kernel32|msvcrt|netapi32|ole32|oleaut32|shcore|shell32|shlwapi|user32|userenv|uxtheme|version|winmm|ws2_32|wtsapi32)\.dll$|^api-ms-win-' || true)
    [ -z "$others" ] || { echo "zip-test: the exe needs $others" >&2; exit 1; }
fi
bash "$here/../e2e/e2e.sh" "$work/unpacked/tallyfold.exe" typical
