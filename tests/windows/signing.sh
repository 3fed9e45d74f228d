#!/usr/bin/env bash
# Signing the Windows files as scripts/package-windows does, with a throw-away certificate:
#   signing.sh EXE [ICON]
# Makes a self-signed certificate valid for one day, signs a copy of the exe, packs the
# installer around the signed exe and signs the installer (packaging/windows/sign and
# make-installer), verifies both signatures with osslsigncode, checks that the installer
# carries the signed exe, that a changed byte breaks the signature and that the signed exe
# still runs under Wine (in a prefix of its own). The exe's signature has page hashes and,
# without SOURCE_DATE_EPOCH, the moment of signing as its time. Without a certificate
# nothing is signed and one line says so.
# Exit 0: passed, 1: failed, 77: a tool is missing (the test is skipped).
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
exe=${1:?"usage: signing.sh EXE [ICON]"}
icon=${2:-}

fail() {
    echo "windows.signing: FAILED: $*" >&2
    exit 1
}
step() { echo "windows.signing: $*"; }

for tool in osslsigncode openssl wine wineserver wixl msiinfo msibuild msiextract python3; do
    if ! command -v "$tool" >/dev/null; then
        echo "windows.signing: skipped, $tool is missing (scripts/bootstrap installs it)"
        exit 77
    fi
done
[ -f "$exe" ] || fail "no such program: $exe"

work=$(mktemp -d "${TMPDIR:-/tmp}/tallyfold-sign-test.XXXXXX") || exit 1
cleanup() {
    [ -d "$work/prefix" ] && WINEPREFIX="$work/prefix" wineserver -k 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
sign=$root/packaging/windows/sign

# --- unsigned without a certificate -----------------------------------------------------
cp "$exe" "$work/plain.exe"
(unset TALLYFOLD_SIGN_CERT TALLYFOLD_SIGN_KEY; "$sign" "$work/plain.exe") 2>"$work/unsigned.log" ||
    fail "sign without a certificate failed: $(cat "$work/unsigned.log")"
[ "$(wc -l <"$work/unsigned.log")" -eq 1 ] && grep -q unsigned "$work/unsigned.log" ||
    fail "without a certificate, expected one line saying unsigned: $(cat "$work/unsigned.log")"
cmp -s "$exe" "$work/plain.exe" || fail "without a certificate the exe changed"
osslsigncode verify -in "$work/plain.exe" >/dev/null 2>&1 && fail "the unsigned exe verifies"
step "without a certificate: unchanged, '$(cat "$work/unsigned.log")'"

# --- signed -----------------------------------------------------------------------------
openssl req -x509 -newkey rsa:3072 -nodes -days 1 -subj "/CN=Tallyfold test signing" \
    -addext "extendedKeyUsage=codeSigning" -keyout "$work/key.pem" -out "$work/cert.pem" \
    >"$work/openssl.log" 2>&1 || fail "openssl: $(cat "$work/openssl.log")"
export TALLYFOLD_SIGN_CERT="$work/cert.pem" TALLYFOLD_SIGN_KEY="$work/key.pem"
unset TALLYFOLD_SIGN_TIMESTAMP SOURCE_DATE_EPOCH

cp "$exe" "$work/tallyfold.exe"
"$sign" "$work/tallyfold.exe" || fail "signing the exe"
verify() { # FILE: osslsigncode's verdict against the test certificate as the only root
    osslsigncode verify -CAfile "$work/cert.pem" -in "$1" >"$work/verify.log" 2>&1 ||
        fail "$1 does not verify: $(tail -n 5 "$work/verify.log")"
}
verify "$work/tallyfold.exe"
# Page hashes, so Windows checks each page as it loads it.
grep -q '^Page hash algorithm *: SHA256' "$work/verify.log" || fail "the exe's signature has no page hashes"
# Signed at the moment of signing (no SOURCE_DATE_EPOCH), not before the certificate began.
signed_at=$(sed -n 's/^[[:space:]]*Signing time: //p' "$work/verify.log" | head -n1)
valid_from=$(openssl x509 -in "$work/cert.pem" -noout -startdate | cut -d= -f2)
[ -n "$signed_at" ] && [ "$(date -d "$signed_at" +%s)" -ge "$(date -d "$valid_from" +%s)" ] ||
    fail "signed at '$signed_at', before the certificate's start $valid_from"
step "exe signed with page hashes at $signed_at and verified"

licence="$root/LICENSE"
readme="$root/packaging/windows/README.txt"
msi=$("$root/packaging/windows/make-installer" "$work/tallyfold.exe" "$licence" "$readme" 1.0.0 \
    "$work/dist" ${icon:+"$icon"}) || fail "make-installer"
"$sign" "$msi" || fail "signing the installer"
verify "$msi"
mkdir "$work/extracted"
(cd "$work/extracted" && msiextract "$msi" >/dev/null) || fail "msiextract"
packed=$(find "$work/extracted" -name tallyfold.exe | head -n1)
cmp -s "$packed" "$work/tallyfold.exe" || fail "the installer does not carry the signed exe"
step "installer signed and verified; it carries the signed exe"

# A signature that cannot fail would be no check at all.
cp "$work/tallyfold.exe" "$work/changed.exe"
printf 'X' | dd of="$work/changed.exe" bs=1 seek=4096 conv=notrunc 2>/dev/null
if osslsigncode verify -CAfile "$work/cert.pem" -in "$work/changed.exe" >/dev/null 2>&1; then
    fail "an exe changed after signing still verifies"
fi
step "one changed byte: the signature no longer verifies"

# --- the signed exe still runs ----------------------------------------------------------
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=;mshtml="
export HOME="$work/home"
mkdir -p "$HOME"
version=$(sed -n 's/^project(Tallyfold VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
# Through wine-run.sh: a display of its own, kept until the prefix's server has gone.
out=$(bash "$here/wine-run.sh" "$work/tallyfold.exe" --version 2>"$work/wine.log" | tr -d '\r' | head -n1)
[ "$out" = "Tallyfold $version" ] || fail "the signed exe printed '$out': $(tail -n 5 "$work/wine.log")"
step "the signed exe runs: $out"
echo "windows.signing: passed"
