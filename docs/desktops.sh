#!/usr/bin/env bash
# Takes the picture of the window as it opens on each desktop the end-to-end tests run
# on, light and dark, into docs/desktops/DESKTOP-light.png and DESKTOP-dark.png:
#   docs/desktops.sh PROGRAM
# A bare X server has no theme, so no dark picture; mutter and KWin give a client no
# picture of the screen, so none of theirs. Needs what the tests need on each.
set -euo pipefail
exe=$(realpath "${1:?program}")
docs=$(dirname "$(realpath "$0")")
e2e="$docs/../tests/e2e/e2e.sh"
mkdir -p "$docs/desktops"
for desktop in bare gnome gnome:dark kde kde:dark sway sway:dark; do
    case "$desktop" in
    *:dark) out="$docs/desktops/${desktop%:dark}-dark.png" ;;
    *) out="$docs/desktops/$desktop-light.png" ;;
    esac
    bash "$e2e" "$exe" picture "$desktop" "$out"
done
