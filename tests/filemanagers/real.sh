#!/usr/bin/env bash
# A file manager itself, with our menu entries installed for the user: opens a folder,
# picks "Make numbered folders here…" on the context menu of a folder in it and then on
# that of the folder's background, makes the typical series in the program each starts,
# and checks that it lands in the right folder.
#   real.sh PROGRAM pcmanfm|nemo ENTRY...
# Exit 0: passed, 1: failed, 77: a tool is missing (the test is skipped).
set -uo pipefail
program=$(realpath "${1:?program}")
fm=${2:?file manager}
shift 2
here=$(cd "$(dirname "$0")" && pwd)

skip() {
  echo "$fm: skipped, $1"
  exit 77
}
for tool in Xvfb:xvfb xdotool:xdotool openbox:openbox xprop:x11-utils "$fm:$fm" \
  dbus-run-session:dbus; do
  command -v "${tool%%:*}" >/dev/null || skip "${tool%%:*} is missing (install ${tool#*:})"
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || skip "pyatspi is missing (install python3-pyatspi)"
case "$fm" in
pcmanfm)
  # PCManFM shows custom actions through a module of libfm's, which it only recommends.
  compgen -G "/usr/lib/*/libfm/modules/gtk-menu-actions.so" >/dev/null ||
    skip "its custom actions module is missing (install libfm-modules)"
  entries=file-manager/actions
  ;;
nemo) entries=nemo/actions ;;
*) echo "real: no such file manager: $fm" >&2; exit 2 ;;
esac

work=$(mktemp -d "${TMPDIR:-/tmp}/tallyfold-$fm.XXXXXX") || exit 1
xvfb_pid=""
wm_pid=""
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A user of its own: no configuration, the entries in the user's data directory, and
# tallyfold on the PATH. Settings stay in memory. The system's data is the file manager's
# own (schemas, icons, MIME types) without the menu entries other packages put there (an
# installed Tallyfold's among them), and none of the system's configuration. English, as
# the status bar is read.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_CACHE_HOME=$work/home/.cache XDG_RUNTIME_DIR=$work/runtime
export XDG_DATA_DIRS=$work/share XDG_CONFIG_DIRS=$work/etc-xdg LC_ALL=C.UTF-8
unset LANGUAGE
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME/$entries" "$XDG_RUNTIME_DIR" "$work/bin" \
  "$XDG_CONFIG_DIRS" "$work/share/nemo"
for d in /usr/share/*; do
  case "${d##*/}" in file-manager | nemo) ;; *) ln -s "$d" "$work/share/" ;; esac
done
for d in /usr/share/nemo/*; do
  [ "${d##*/}" = actions ] || ln -s "$d" "$work/share/nemo/"
done
chmod 700 "$XDG_RUNTIME_DIR"
cp "$@" "$XDG_DATA_HOME/$entries/"
export GSETTINGS_BACKEND=memory
ln -s "$program" "$work/bin/tallyfold"
export PATH="$work/bin:$PATH"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM XDG_CURRENT_DESKTOP DESKTOP_SESSION

. "$(dirname "${BASH_SOURCE[0]}")/../support/display.sh"
start_xvfb "$work" 1024x768 ||
  { echo "$fm: FAILED: Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
# A window manager, so that the windows get the keyboard as they open.
openbox >"$work/wm.log" 2>&1 &
wm_pid=$!
wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null; }
within 60 wm_up || { echo "$fm: FAILED: openbox did not start: $(cat "$work/wm.log")" >&2; exit 1; }

# A session bus of its own, with the accessibility bus on it, to find the menu item by
# its name.
dbus-run-session -- /usr/bin/python3 "$here/real_menu.py" "$work" "$fm" \
  2> >(grep -v -e "^dbus-daemon" >&2)
