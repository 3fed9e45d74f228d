#!/usr/bin/env bash
# Wine keeps one desktop per server, on the display of the program that started the
# server. A Qt program started without a display (a test listing, as ctest lists a test
# program's tests on a machine without one) must not leave the window tests that follow
# it within the server's linger without one. In a fresh prefix: the listing without
# DISPLAY, then at once one window test, through wine-run.sh alone and inside session.sh.
#   first-program.sh QT-TEST-PROGRAM.exe GTEST-FILTER
# Exit 0: passed, 1: failed, 77: a tool is missing (the test is skipped).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=${1:?"usage: first-program.sh QT-TEST-PROGRAM.exe GTEST-FILTER"}
filter=${2:?"usage: first-program.sh QT-TEST-PROGRAM.exe GTEST-FILTER"}

for tool in wine wineserver Xvfb openbox xprop; do
    if ! command -v "$tool" >/dev/null; then
        echo "windows.wine.firstprogram: skipped, $tool is missing (scripts/bootstrap installs it)"
        exit 77
    fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tallyfold-first-program.XXXXXX") || exit 1
export WINEPREFIX=$work/prefix
cleanup() {
    # Only this test's own prefix.
    [ -d "$WINEPREFIX" ] && wineserver -k 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
unset TALLYFOLD_WINE_SESSION TALLYFOLD_WINE_SESSION_DISPLAY

fail() {
    echo "windows.wine.firstprogram: FAILED: $*" >&2
    cat "$work/test.log" >&2
    exit 1
}

# shellcheck disable=SC2016
listing_then_test='
    env -u DISPLAY "$1" "$2" --gtest_list_tests >/dev/null || exit 2
    "$1" "$2" --gtest_filter="$3" >"$4" 2>&1'
bash -c "$listing_then_test" sh "$here/wine-run.sh" "$program" "$filter" "$work/test.log" ||
    fail "alone: $filter after a listing without a display"
grep -q '^\[  PASSED  \] 1 test' "$work/test.log" || fail "alone: $filter did not run"
echo "windows.wine.firstprogram: alone: the window test passed after a listing without a display"

rm -rf "$WINEPREFIX"
bash "$here/session.sh" bash -c "$listing_then_test" sh "$here/wine-run.sh" "$program" "$filter" \
    "$work/test.log" || fail "in a session: $filter after a listing without a display"
grep -q '^\[  PASSED  \] 1 test' "$work/test.log" || fail "in a session: $filter did not run"
echo "windows.wine.firstprogram: in a session: the window test passed after a listing without a display"
