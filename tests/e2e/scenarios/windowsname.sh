# Names Windows would not keep as typed, numbered 1 and 2, one row each below, run as
# windowsname-ROW: there one box each and nothing made; elsewhere ordinary names.
#
# name, extension: what is typed (-: no extension). after: what the number follows, the
# name or the extension (the second choice, by Down). made: what Linux makes.
rows='
row         name  extension  after      made
devicename  NUL   -          extension  NUL.1,NUL.2
trailingdot disc  x.         name       disc1.x.,disc2.x.
'
run_scenario() {
    local name extension after made
    read -r _ name extension after made <<<"$row_line"
    type_text "$name"
    keys Tab
    [ "$extension" = - ] || type_text "$extension"
    keys Tab
    type_text 1
    keys Tab
    type_text 2
    if [ "$after" = extension ]; then
        keys Tab Tab Down Return
    else
        keys Return
    fi
    if [ "$desktop" = wine ]; then
        dismiss_boxes 2
        ends_with_zero
        created ""
    else
        ends_with_zero
        created "${made//,/ } "
    fi
}
