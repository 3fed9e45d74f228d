# The window names the desktop entry that started it, by the entry's StartupWMClass: the
# instance part of WM_CLASS on X11, the app id on Wayland.
run_scenario() {
    local entry="$here/../../data/org.example.Tallyfold.desktop" want identity
    if [ "$desktop_x11" = yes ]; then want="org.example.Tallyfold tallyfold"; else want=org.example.Tallyfold; fi
    identity=$(window_identity "$main")
    [ "$identity" = "$want" ] || fail "the window says '$identity', not '$want'"
    grep -qx 'StartupWMClass=org.example.Tallyfold' "$entry" || fail "the entry has no StartupWMClass"
    if command -v desktop-file-validate >/dev/null; then
        local out
        out=$(desktop-file-validate "$entry" 2>&1) && [ -z "$out" ] || fail "desktop entry: $out"
    fi
    keys Escape
    ends_with_zero
}
