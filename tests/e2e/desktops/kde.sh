# An X server with Qt's KDE theme, which reads the desktop's kdeglobals.
. "$here/desktops/x11.sh"
desktop_tools+=(import convert) # the kdeglobals colour is read off the window
desktop_environment() {
    # Qt's own KDE theme wants the session's version, and reads its colours from here.
    export XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5
    local colours=breeze
    [ "$dark" = no ] || colours=breeze-dark
    cp "$here/kde/$colours.kdeglobals" "$XDG_CONFIG_HOME/kdeglobals" || fail "no kdeglobals"
}
# The window's background is the colour kdeglobals gives it, once the window is drawn (a
# picture taken before its first frame is black).
theme_taken() {
    want=$(awk -F= '/^\[/ { section = $0 } section == "[Colors:Window]" && $1 == "BackgroundNormal" { print $2 }' \
        "$XDG_CONFIG_HOME/kdeglobals")
    got=""
    within 60 kde_colour_shown || fail "the window's background is ${got:-unknown}, not kdeglobals' $want"
}
kde_colour_shown() {
    take_picture "$main" "$work/theme.png" || return 1
    got=$(convert "$work/theme.png" -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' \
        -crop 1x1+2+2 info:)
    [ "$got" = "$want" ]
}
