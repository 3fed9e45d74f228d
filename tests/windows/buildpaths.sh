#!/usr/bin/env bash
# No path of the build machine in the built exe: neither the source tree, the build tree,
# the Qt it was linked with, the builder's home, nor any other path under /home, /root or
# the temp folder (where Qt's source was built), in 8-bit or in UTF-16 text.
#   buildpaths.sh EXE SOURCE-DIR BUILD-DIR QT-PREFIX
# Exit 0: passed, 1: failed, 77: a tool is missing (the test is skipped).
set -uo pipefail
exe=${1:?"usage: buildpaths.sh EXE SOURCE-DIR BUILD-DIR QT-PREFIX"}
shift
if ! command -v strings >/dev/null; then
    echo "windows.app.buildpaths: skipped, strings is missing (package binutils)"
    exit 77
fi
[ -f "$exe" ] || { echo "windows.app.buildpaths: FAILED: no such program: $exe" >&2; exit 1; }

# The trees and the Qt prefix as they are; home and temp folders with a path below them (Qt
# itself names C:/tmp).
fixed=()
for dir in "$@"; do
    fixed+=(-e "$(realpath -m "$dir")")
done
for dir in "$HOME" "${TMPDIR:-/tmp}" /home /root /tmp /var/tmp; do
    dir=$(realpath -m "$dir")
    [ "$dir" = / ] || fixed+=(-e "$dir/")
done
found=$( { strings -a "$exe"; strings -a -e l "$exe"; } | grep -F "${fixed[@]}" | sort -u)
if [ -n "$found" ]; then
    echo "windows.app.buildpaths: FAILED: build paths in $exe:" >&2
    echo "$found" >&2
    exit 1
fi
echo "windows.app.buildpaths: passed"
