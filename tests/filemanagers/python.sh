#!/usr/bin/env bash
# Runs a check in Debian's own Python, where python3-gi and the Nautilus bindings are,
# whatever python3 comes first on the PATH; exit 77 (skipped) where there is none.
#   python.sh SCRIPT [ARG...]
[ -x /usr/bin/python3 ] || { echo "skipped, /usr/bin/python3 is missing (install python3)"; exit 77; }
exec /usr/bin/python3 "$@"
