# An X server with GTK's platform theme, which Qt picks on GNOME and XFCE.
. "$here/desktops/x11.sh"
desktop_environment() {
    # Qt takes the theme from the desktop's name; the plugin load it logs shows it did.
    export XDG_CURRENT_DESKTOP=GNOME QT_LOGGING_RULES=qt.core.library.debug=true
    [ "$dark" = no ] || export GTK_THEME=Adwaita:dark
    need_qt_plugin platformthemes/libqgtk3.so qt6-gtk-platformtheme
}
theme_taken() {
    grep -q 'platformthemes/libqgtk3\.so" loaded library' "$work/app.log" ||
        fail "GTK's platform theme was not loaded"
}
