#!/usr/bin/env bash
# Installing the desktop entry leaves the folder handler as it was, on a machine with no
# mimeapps.list and one file manager (each one installed here, in turn): xdg-mime and gio
# both still name the file manager. Runs in a private XDG tree, never on the system's.
#   mime_default.sh DESKTOP_ENTRY
set -uo pipefail
entry=$(realpath "${1:?desktop entry}")

for tool in xdg-mime gio update-desktop-database; do
  command -v "$tool" >/dev/null ||
    { echo "mime_default: skipped, $tool is missing (scripts/bootstrap installs it)"; exit 77; }
done
managers=()
for fm in pcmanfm.desktop nemo.desktop caja.desktop thunar.desktop org.gnome.Nautilus.desktop \
  org.kde.dolphin.desktop; do
  [ -f "/usr/share/applications/$fm" ] && managers+=("$fm")
done
[ ${#managers[@]} -gt 0 ] ||
  { echo "mime_default: skipped, no file manager is installed (scripts/bootstrap installs pcmanfm)"; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tallyfold-mime.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

# The folder handler as a bare session without a desktop environment finds it.
handler() {
  local tree=$1 how=$2
  local env=(env -i PATH="$PATH" HOME="$tree/home" XDG_DATA_HOME="$tree/home/.local/share"
    XDG_CONFIG_HOME="$tree/home/.config" XDG_DATA_DIRS="$tree/usr/share"
    XDG_CONFIG_DIRS="$tree/etc/xdg")
  case "$how" in
  xdg-mime) "${env[@]}" xdg-mime query default inode/directory ;;
  gio) "${env[@]}" gio mime inode/directory | sed -n 's/^Default application for .*: //p' ;;
  esac
}

failed=0
for fm in "${managers[@]}"; do
  tree=$work/${fm%.desktop}
  apps=$tree/usr/share/applications
  mkdir -p "$apps" "$tree/home/.config" "$tree/home/.local/share" "$tree/etc/xdg"
  cp "/usr/share/applications/$fm" "$apps/"
  update-desktop-database "$apps"
  for how in xdg-mime gio; do
    before=$(handler "$tree" "$how")
    [ "$before" = "$fm" ] || { echo "mime_default: $how names '$before' before, not $fm" >&2; failed=1; }
  done
  cp "$entry" "$apps/"
  update-desktop-database "$apps"
  for how in xdg-mime gio; do
    after=$(handler "$tree" "$how")
    if [ "$after" = "$fm" ]; then
      echo "mime_default: with $fm, $how still names it"
    else
      echo "mime_default: FAILED: with $fm, $how names '$after' once Tallyfold is installed" >&2
      failed=1
    fi
  done
done
exit "$failed"
