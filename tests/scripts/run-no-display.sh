#!/usr/bin/env bash
# scripts/run without a display: it stops before setting anything up or building, and its
# advice is a command line that runs as written, on a machine with or without xvfb-run and
# as root or not, for a directory whose name needs quoting.
#   run-no-display.sh SCRIPTS-RUN
set -uo pipefail
run=${1:?"usage: run-no-display.sh SCRIPTS-RUN"}

work=$(mktemp -d "${TMPDIR:-/tmp}/tallyfold-run-no-display.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
    echo "scripts.run.nodisplay: FAILED: $*" >&2
    failed=1
}

# A PATH of its own: the few tools the script uses, and stand-ins that log how they were
# called in place of the installer, sudo, id and the virtual display.
tools=$work/tools
mkdir "$tools"
for t in bash env dirname; do ln -s "$(command -v "$t")" "$tools/$t"; done
stub() { # NAME BODY
    printf '#!%s\n%s\n' "$(command -v bash)" "$2" >"$tools/$1"
    chmod +x "$tools/$1"
}
stub id 'echo "$UID_OF_TEST"'
stub apt-get 'echo "apt-get $*" >>"$LOG"'
stub sudo 'echo "sudo" >>"$LOG"; exec "$@"'
stub xauth 'exit 0'
stub xvfb-run 'printf "xvfb-run" >>"$LOG"; printf " [%s]" "$@" >>"$LOG"; echo >>"$LOG"'

dir="$work/my series -x é"
# What the advised command runs, whatever the quoting it went through.
want_run="xvfb-run [-a] [$run] [$dir]"
# uid, whether xvfb-run is on the PATH, what running the advice calls before xvfb-run
while IFS='|' read -r uid have calls; do
    bin=$work/bin-$uid-$have
    mkdir "$bin"
    cp -P "$tools"/{bash,env,dirname,id,apt-get,sudo} "$bin/"
    [ "$have" = no ] || cp -P "$tools"/{xauth,xvfb-run} "$bin/"
    rc=0
    env -i PATH="$bin" HOME="$work" UID_OF_TEST="$uid" "$(command -v bash)" "$run" "$dir" \
        >"$work/out" 2>"$work/err" || rc=$?
    case="uid $uid, xvfb-run $have"
    [ "$rc" -eq 1 ] || fail "$case: exit status $rc, not 1"
    [ ! -s "$work/out" ] || fail "$case: wrote to stdout: $(cat "$work/out")"
    grep -q 'needs a graphical display' "$work/err" || fail "$case: no message: $(cat "$work/err")"
    [ "$have" = yes ] || grep -qw 'package xvfb' "$work/err" || fail "$case: names no package"
    advice=$(tail -n 1 "$work/err")
    : >"$work/log"
    # Run as a user would paste it, with the copies of the tools in place of the real ones.
    [ "$have" = yes ] || cp -P "$tools"/{xauth,xvfb-run} "$bin/" # what the install brings
    env -i PATH="$bin" LOG="$work/log" UID_OF_TEST="$uid" "$(command -v bash)" -c "$advice" ||
        fail "$case: the advice '$advice' failed"
    got=$(paste -sd ';' "$work/log")
    [ "$got" = "${calls}$want_run" ] || fail "$case: the advice '$advice' ran '$got'"
done <<'EOF_CASES'
0|yes|
1000|yes|
0|no|apt-get install xvfb xauth;
1000|no|sudo;apt-get install xvfb xauth;
EOF_CASES

# The package named is the one that holds xvfb-run, where dpkg knows it.
if owner=$(dpkg-query -S /usr/bin/xvfb-run 2>/dev/null); then
    [ "${owner%%:*}" = xvfb ] || fail "xvfb-run comes from '$owner'"
else
    echo "scripts.run.nodisplay: xvfb-run is not installed here; its package is not compared"
fi
[ "$failed" -eq 0 ] || exit 1
echo "scripts.run.nodisplay: passed"
