#!/usr/bin/env bash
# Runs a check in Debian's own Python, where python3-gi and the Nautilus bindings are,
# whatever python3 comes first on the PATH; exit 77 (skipped) where there is none.
#   python.sh SCRIPT [ARG...]
# The check has a home and XDG directories of its own, removed after it: what GLib and the
# Nautilus bindings keep (their cache) stays out of the user's.
[ -x /usr/bin/python3 ] || { echo "skipped, /usr/bin/python3 is missing (install python3)"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/tallyfold-python.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/runtime" && chmod 700 "$work/runtime" || exit 1
HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share \
    XDG_CACHE_HOME=$work/home/.cache XDG_STATE_HOME=$work/home/.local/state \
    XDG_RUNTIME_DIR=$work/runtime DBUS_SESSION_BUS_ADDRESS=disabled: /usr/bin/python3 "$@"
