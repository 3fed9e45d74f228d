#!/usr/bin/env bash
# The deb-src entries scripts/build-qt-windows derives from an apt configuration: only
# the pinned release's suites, every one bound to Debian's archive keyring whatever the
# entry said about its own trust, and a configuration apt cannot read refused.
#   qt-sources.sh BUILD-QT-WINDOWS
set -uo pipefail
script=${1:?"usage: qt-sources.sh BUILD-QT-WINDOWS"}

work=$(mktemp -d "${TMPDIR:-/tmp}/tallyfold-qt-sources.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
fail() {
    echo "scripts.qt-sources: FAILED: $*" >&2
    exit 1
}
mkdir -p "$work/etc/sources.list.d"

cat >"$work/etc/sources.list" <<'LIST'
# deb http://deb.debian.org/debian bookworm main
deb [trusted=yes] http://deb.debian.org/debian bookworm main contrib
deb [trusted=yes arch=amd64,i386] http://deb.debian.org/debian bookworm non-free-firmware
deb [ allow-insecure=yes arch=amd64 ] http://mirror.example.org/debian bookworm-updates main # a mirror
deb http://deb.debian.org/debian sid main
deb [signed-by=/etc/apt/keyrings/vendor.gpg] https://download.example.com/linux/debian bookworm stable
deb http://deb.debian.org/debian ./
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
URIs: http://security.debian.org/debian-security
Suites: bookworm-security
Components: non-free
Enabled: no

types: deb-src
uris: http://ftp.example.org/debian
suites: bookworm
components: main
SOURCES
# apt reads neither; neither do we.
echo "deb http://deb.debian.org/debian bookworm-proposed-updates main" \
    >"$work/etc/sources.list.d/old.list.save"

keyring=/usr/share/keyrings/debian-archive-keyring.gpg
stanza() { printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\nSigned-By: %s\n\n' "$@" "$keyring"; }
{
    stanza http://deb.debian.org/debian/ bookworm "main contrib non-free-firmware"
    stanza http://mirror.example.org/debian/ bookworm-updates main
    stanza https://download.example.com/linux/debian/ bookworm stable
    stanza https://repo.example.net/debian/ bookworm main
    stanza https://repo.example.net/debian/ bookworm-backports main
    stanza https://mirror.example.net/debian/ bookworm main
    stanza https://mirror.example.net/debian/ bookworm-backports main
    stanza http://ftp.example.org/debian/ bookworm main
} >"$work/want"

bash "$script" --print-sources "$work/etc" bookworm >"$work/got" 2>"$work/err" ||
    fail "--print-sources exited with $?: $(cat "$work/err")"
if ! diff -u "$work/want" "$work/got" >"$work/diff"; then
    cat "$work/diff" >&2
    fail "unexpected entries (above: - wanted, + printed): $(cat "$work/got")"
fi
echo "scripts.qt-sources: this release's entries, each bound to Debian's keyring"

# What apt cannot read is no entry of ours either: the whole configuration is refused.
echo "deb [arch=amd64 http://broken.example.org/debian bookworm main" >>"$work/etc/sources.list"
if bash "$script" --print-sources "$work/etc" bookworm >"$work/got" 2>"$work/err"; then
    fail "a malformed entry was accepted: $(cat "$work/got")"
fi
grep -q 'apt cannot read the entries' "$work/err" || fail "no reason given: $(cat "$work/err")"
echo "scripts.qt-sources: a malformed configuration is refused"
echo "scripts.qt-sources: passed"
