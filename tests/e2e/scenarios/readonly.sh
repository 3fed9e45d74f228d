# The base is a read-only bind mount, which binds root too, in a mount namespace of the
# program's own (a user namespace as well when not root), so the host never sees it: one
# box for each number, one at a time, and the file there stays as it was.
setup_scenario() {
    local private=(unshare -m)
    [ "$(id -u)" -eq 0 ] || private=(unshare -rm)
    local ro_base='mount --bind "$1" "$1" && mount -o remount,bind,ro "$1"'
    "${private[@]}" sh -c "$ro_base" sh "$base" 2>"$work/mount.log" ||
        skip "cannot mount read-only here: $(head -n1 "$work/mount.log")"
    wrap=("${private[@]}" sh -c "$ro_base"' && shift && exec "$@"' sh "$base")
    printf 'kept' >"$base/disc02"
    touch -d @1000000000 "$base/disc02"
    kept=$(stat -c '%n %s %Y %a' "$base/disc02"; sha256sum <"$base/disc02")
}
run_scenario() {
    enter_typical_run
    # A fourth box would keep the program from ending.
    dismiss_boxes 3
    ends_with_zero
    created "disc02 "
    [ "$(stat -c '%n %s %Y %a' "$base/disc02"; sha256sum <"$base/disc02")" = "$kept" ] ||
        fail "disc02 changed"
}
