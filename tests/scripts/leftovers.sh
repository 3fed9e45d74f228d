#!/usr/bin/env bash
# scripts/leftovers, which scripts/test ends with: a run that leaves nothing passes and keeps
# its exit status; one that leaves a file in HOME or the temp directory, a process it started
# or a mount fails, naming it; what is kept, and the directories made to hold it, count as
# nothing left.
#   leftovers.sh SCRIPTS/LEFTOVERS
set -uo pipefail
script=${1:?"usage: leftovers.sh SCRIPTS/LEFTOVERS"}

work=$(mktemp -d "${TMPDIR:-/tmp}/tallyfold-leftovers-test.XXXXXX") || exit 1
left_pid=""
cleanup() {
    [ -z "$left_pid" ] || kill "$left_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "scripts.leftovers: FAILED: $*" >&2
    exit 1
}

# CASE WANT COMMAND...: scripts/leftovers run around COMMAND, in a home and temp directory of
# this test's own, ends with status WANT; its output is in $work/out.
case_status() {
    local name=$1 want=$2 status
    shift 2
    rm -rf "$work/home" "$work/tmp" "$work/state" && mkdir "$work/home" "$work/tmp" || fail "cannot reset $work"
    HOME=$work/home TMPDIR=$work/tmp LEFTOVERS_TEMP=$work/tmp bash "$script" run "$work/state" "$@" \
        >"$work/out" 2>&1
    status=$?
    [ "$status" -eq "$want" ] || fail "$name: status $status, not $want: $(cat "$work/out")"
}
says() { grep -qF -- "$2" "$work/out" || fail "$1: does not say \"$2\": $(cat "$work/out")"; }

case_status "a clean run" 0 true
says "a clean run" "the run left nothing"
case_status "a failing clean run" 3 sh -c 'exit 3'

case_status "files left" 1 sh -c 'touch "$HOME/.left" && mkdir -p "$TMPDIR/dir/sub"'
says "files left" "$work/home/.left"
says "files left" "$work/tmp/dir"
grep -qF "$work/tmp/dir/sub" "$work/out" && fail "files left: a tree is named below its top: $(cat "$work/out")"

LEFTOVERS_KEEP=$work/home/.cache/kept case_status "what is kept" 0 \
    sh -c 'mkdir -p "$HOME/.cache/kept/a" && touch "$HOME/.cache/kept/a/b"'

# A process that leaves its parent behind, as a daemon does.
case_status "a process left" 1 sh -c 'setsid sleep 300 </dev/null >/dev/null 2>&1 &'
says "a process left" "sleep 300"
left_pid=$(sed -n 's/^  pid \([0-9]*\) .*sleep 300.*/\1/p' "$work/out" | head -n1)
[ -n "$left_pid" ] || fail "a process left: no pid named: $(cat "$work/out")"
kill "$left_pid" && left_pid=""
# One that ends with the run is not left.
case_status "a process that ends" 0 sh -c 'sleep 300 & pid=$!; kill "$pid"; wait "$pid"; exit 0'

# A mount, in a mount namespace of this test's own (as root, or inside a user namespace).
mkdir "$work/mnt"
unshare=(unshare --mount --propagation private)
[ "$(id -u)" -eq 0 ] || unshare=(unshare --map-root-user --mount --propagation private)
if "${unshare[@]}" true 2>/dev/null; then
    rm -rf "$work/home" "$work/tmp" "$work/state" && mkdir "$work/home" "$work/tmp"
    HOME=$work/home TMPDIR=$work/tmp LEFTOVERS_TEMP=$work/tmp "${unshare[@]}" \
        bash "$script" run "$work/state" mount -t tmpfs tmpfs "$work/mnt" >"$work/out" 2>&1 &&
        fail "a mount left: passed: $(cat "$work/out")"
    says "a mount left" "$work/mnt tmpfs"
    echo "scripts.leftovers: a mount left is named"
else
    echo "scripts.leftovers: a mount left is not checked here: no mount namespace can be made"
fi
echo "scripts.leftovers: passed"
