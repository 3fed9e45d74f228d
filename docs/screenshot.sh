#!/usr/bin/env bash
# Takes the picture of the window as it opens, on a desktop set to DPI (96 unless given):
#   docs/screenshot.sh PROGRAM OUT.png [DPI]
set -euo pipefail
exe=${1:?program}
out=${2:?output png}
dpi=${3:-96}

work=$(mktemp -d "${TMPDIR:-/tmp}/tallyfold-shot.XXXXXX")
mkdir "$work/base" "$work/runtime" && chmod 700 "$work/runtime"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

. "$(dirname "${BASH_SOURCE[0]}")/../tests/support/display.sh"
xvfb_pid=""
start_xvfb "$work" || { echo "screenshot.sh: Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
pids+=("$xvfb_pid")
export XDG_RUNTIME_DIR="$work/runtime"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus"
echo "Xft.dpi: $dpi" | xrdb -merge

"$exe" "$work/base" &
pids+=($!)
wid=$(timeout 10 xdotool search --sync --onlyvisible --name '^Tallyfold v\.1\.0$' | head -n1)
xdotool windowfocus --sync "$wid"
sleep 0.5 # the caret and the focus frame are drawn
import -window "$wid" "$out"
