#!/usr/bin/env bash
# The deb-src entries scripts/build-qt-windows derives from an apt configuration: only
# this release's suites, and every one bound to Debian's archive keyring whatever the
# entry said about its own trust.
#   qt-sources.sh BUILD-QT-WINDOWS
set -uo pipefail
script=${1:?"usage: qt-sources.sh BUILD-QT-WINDOWS"}

work=$(mktemp -d "${TMPDIR:-/tmp}/tallyfold-qt-sources.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/etc/sources.list.d"

cat >"$work/etc/sources.list" <<'LIST'
# deb http://deb.debian.org/debian bookworm main
deb [trusted=yes] http://deb.debian.org/debian bookworm main contrib
deb [ allow-insecure=yes arch=amd64 ] http://mirror.example.org/debian bookworm-updates main # a mirror
deb-src http://deb.debian.org/debian bookworm main
deb http://deb.debian.org/debian sid main
deb [signed-by=/etc/apt/keyrings/vendor.gpg] https://download.example.com/linux/debian bookworm stable
deb [arch=amd64 http://broken.example.org/debian bookworm main
LIST
cat >"$work/etc/sources.list.d/vendor.sources" <<'SOURCES'
Types: deb deb-src
URIs: https://repo.example.net/debian
  https://mirror.example.net/debian
Suites: bookworm sid bookworm-backports
Components: main
Trusted: yes
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mQINBGVendorKeyNotDebiansOwn
 Suites: bookworm-security
 -----END PGP PUBLIC KEY BLOCK-----

# A switched-off entry.
Types: deb
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: non-free
Enabled: no

types: deb-src
uris: http://deb.debian.org/debian
suites: bookworm
components: main
SOURCES
# apt reads neither; neither do we.
echo "deb http://deb.debian.org/debian bookworm main" >"$work/etc/sources.list.d/old.list.save"

keyring=/usr/share/keyrings/debian-archive-keyring.gpg
cat >"$work/want" <<WANT
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main contrib
Signed-By: $keyring

Types: deb-src
URIs: http://mirror.example.org/debian
Suites: bookworm-updates
Components: main
Signed-By: $keyring

Types: deb-src
URIs: https://download.example.com/linux/debian
Suites: bookworm
Components: stable
Signed-By: $keyring

Types: deb-src
URIs: https://repo.example.net/debian https://mirror.example.net/debian
Suites: bookworm bookworm-backports
Components: main
Signed-By: $keyring

WANT

bash "$script" --print-sources "$work/etc" bookworm >"$work/got" || {
    echo "scripts.qt-sources: FAILED: --print-sources exited with $?" >&2
    exit 1
}
if ! diff -u "$work/want" "$work/got"; then
    echo "scripts.qt-sources: FAILED: unexpected entries (above: - wanted, + printed)" >&2
    exit 1
fi
echo "scripts.qt-sources: passed"
