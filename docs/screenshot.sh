#!/usr/bin/env bash
# Takes the picture of the window as it opens: docs/screenshot.sh PROGRAM OUT.png
set -euo pipefail
exe=${1:?program}
out=${2:?output png}

work=$(mktemp -d "${TMPDIR:-/tmp}/tallyfold-shot.XXXXXX")
mkdir "$work/base" "$work/runtime" && chmod 700 "$work/runtime"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")" XDG_RUNTIME_DIR="$work/runtime"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus"

"$exe" "$work/base" &
pids+=($!)
wid=$(timeout 10 xdotool search --sync --onlyvisible --name '^Tallyfold v\.1\.0$' | head -n1)
xdotool windowfocus --sync "$wid"
sleep 0.5 # the caret and the focus frame are drawn
import -window "$wid" "$out"
