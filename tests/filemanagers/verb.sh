#!/usr/bin/env bash
# Runs a file manager's menu entry as that file manager would run it, on a folder whose
# name has a space, a leading dash and a non-ASCII letter, written with and without a
# trailing slash, and checks that the typical series is made in it, that the program was
# started in it and was handed it as the last argument.
#   verb.sh PROGRAM FORMAT FILE CASE      (FORMAT and CASE: see launch.py)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "${1:?program}")
export FM_FORMAT=${2:?format} FM_FILE FM_CASE=${4:?case}
FM_FILE=$(realpath "${3:?file}")
name="my series -x é"

work=$(mktemp -d "${TMPDIR:-/tmp}/tallyfold-verb.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
# The command names tallyfold on the PATH: this one notes where it was started and how.
mkdir "$work/bin" "$work/elsewhere"
cat >"$work/bin/tallyfold" <<EOF
#!/bin/sh
{ printf '%s\n' "\$PWD" "\$#"; printf '%s\n' "\$@"; } >"$work/started"
exec "$program" "\$@"
EOF
chmod +x "$work/bin/tallyfold"
export PATH="$work/bin:$PATH" E2E_BASE_NAME=$name FM_ELSEWHERE=$work/elsewhere
# A user of its own, in English, with none of the system's XDG data or configuration.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_CACHE_HOME=$work/home/.cache XDG_CONFIG_DIRS=$work/etc-xdg XDG_DATA_DIRS=$work/share
export LC_ALL=C.UTF-8
unset LANGUAGE
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_CONFIG_DIRS" "$XDG_DATA_DIRS"

# What reads the entry: Debian's Python with GLib's bindings (and Nautilus's).
[ -x /usr/bin/python3 ] || { echo "verb: skipped, /usr/bin/python3 is missing (install python3)"; exit 77; }
/usr/bin/python3 "$here/launch.py" --check || exit $?

for slash in 0 1; do
  rm -f "$work/started"
  FM_SLASH=$slash bash "$here/../e2e/e2e.sh" "$here/launch.py" typical
  rc=$?
  [ "$rc" -eq 0 ] || exit "$rc"
  { read -r cwd && read -r argc && read -r last; } <"$work/started" ||
    { echo "verb: FAILED: the program was not started through the PATH" >&2; exit 1; }
  [ "${cwd##*/}" = "$name" ] || { echo "verb: FAILED: started in '$cwd'" >&2; exit 1; }
  [ -z "$(ls -A "$work/elsewhere")" ] || { echo "verb: FAILED: made $(ls "$work/elsewhere")" >&2; exit 1; }
  [ "$argc" = 1 ] && [ "$last" = "$cwd" ] ||
    { echo "verb: FAILED: $argc arguments, the last '$last', started in '$cwd'" >&2; exit 1; }
  echo "verb $FM_FORMAT $FM_CASE slash=$slash: passed"
done
