#!/usr/bin/env bash
# Installing the desktop entry leaves the folder handler as it was: xdg-mime and gio name
# the same one before and after, with and without a mimeapps.list. The file managers are
# fixtures made here, among them one whose folder handler is an entry of its own (as Caja's
# caja-folder-handler.desktop, beside a caja.desktop that names no MIME type). Each case
# runs in a private XDG tree with its own HOME, MIME cache and PATH, never on the system's.
#   mime_default.sh DESKTOP_ENTRY
set -uo pipefail
entry=$(realpath "${1:?desktop entry}")

for tool in xdg-mime:xdg-utils gio:libglib2.0-bin update-desktop-database:desktop-file-utils; do
  command -v "${tool%%:*}" >/dev/null ||
    { echo "mime_default: skipped, ${tool%%:*} is missing (install ${tool#*:})"; exit 77; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tallyfold-mime.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

# fixture TREE NAME [MIME_TYPES]: a file manager's desktop entry and its program. GIO drops
# an entry whose program is not on the PATH, so every one gets a program.
fixture() {
  local tree=$1 name=$2 types=${3:-}
  printf '#!/bin/sh\nexit 0\n' >"$tree/bin/${name%.desktop}"
  chmod +x "$tree/bin/${name%.desktop}"
  {
    printf '[Desktop Entry]\nType=Application\nName=%s\nExec=%s %%U\n' "$name" "${name%.desktop}"
    [ -z "$types" ] || printf 'MimeType=%s\n' "$types"
  } >"$tree/usr/share/applications/$name"
}

# The folder handler as a bare session without a desktop environment finds it.
handler() {
  local tree=$1 how=$2
  local env=(env -i PATH="$tree/bin:/usr/bin:/bin" LC_ALL=C.UTF-8 HOME="$tree/home"
    XDG_DATA_HOME="$tree/home/.local/share" XDG_CONFIG_HOME="$tree/home/.config"
    XDG_CACHE_HOME="$tree/home/.cache" XDG_DATA_DIRS="$tree/usr/share"
    XDG_CONFIG_DIRS="$tree/etc/xdg")
  case "$how" in
  xdg-mime) "${env[@]}" xdg-mime query default inode/directory ;;
  gio) "${env[@]}" gio mime inode/directory | sed -n 's/^Default application for .*: //p' ;;
  esac
}

# Each case: its name, the handler both tools must name (empty: whichever they named
# before), then the fixture entries as NAME=MIME_TYPES, and "list=NAME" for a user's
# mimeapps.list that names NAME.
cases=(
  "alone|rover.desktop|rover.desktop=inode/directory;"
  "split|split-folder-handler.desktop|split.desktop=|split-folder-handler.desktop=inode/directory;application/x-split-search;"
  "two||rover.desktop=inode/directory;|split.desktop=|split-folder-handler.desktop=inode/directory;"
  "listed|split-folder-handler.desktop|rover.desktop=inode/directory;|split.desktop=|split-folder-handler.desktop=inode/directory;|list=split-folder-handler.desktop"
)

failed=0
for row in "${cases[@]}"; do
  IFS='|' read -r -a fields <<<"$row"
  name=${fields[0]} expected=${fields[1]}
  tree=$work/$name
  mkdir -p "$tree/bin" "$tree/usr/share/applications" "$tree/home/.config" \
    "$tree/home/.local/share" "$tree/etc/xdg"
  for item in "${fields[@]:2}"; do
    case "$item" in
    list=*) printf '[Default Applications]\ninode/directory=%s;\n' "${item#list=}" \
      >"$tree/home/.config/mimeapps.list" ;;
    *) fixture "$tree" "${item%%=*}" "${item#*=}" ;;
    esac
  done
  update-desktop-database "$tree/usr/share/applications"
  declare -A before=()
  for how in xdg-mime gio; do
    before[$how]=$(handler "$tree" "$how")
    if [ -n "$expected" ] && [ "${before[$how]}" != "$expected" ]; then
      echo "mime_default: $name: $how names '${before[$how]}' before, not $expected" >&2
      failed=1
    elif [ -z "${before[$how]}" ]; then
      echo "mime_default: $name: $how names no folder handler before" >&2
      failed=1
    fi
  done
  # The entry as installed, with a program of that name on the PATH for GIO to take it.
  cp "$entry" "$tree/usr/share/applications/"
  printf '#!/bin/sh\nexit 0\n' >"$tree/bin/tallyfold"
  chmod +x "$tree/bin/tallyfold"
  update-desktop-database "$tree/usr/share/applications"
  for how in xdg-mime gio; do
    after=$(handler "$tree" "$how")
    if [ "$after" = "${before[$how]}" ]; then
      echo "mime_default: $name: $how still names ${before[$how]}"
    else
      echo "mime_default: FAILED: $name: $how names '$after' once Tallyfold is installed, not '${before[$how]}'" >&2
      failed=1
    fi
  done
  unset before
done
exit "$failed"
