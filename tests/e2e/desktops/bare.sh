# An X server alone: no window manager, no platform theme.
. "$here/desktops/x11.sh"
desktop_environment() {
    [ "$dark" = no ] || fail "a bare X server has no dark palette"
}
