#!/usr/bin/env bash
# Two clean builds of the same sources give the same Windows download, byte for byte: the
# exe, the zip and the installer, unsigned and signed with one key.
#   reproducible.sh
# Builds the checkout's last commit in a clone and in a `git archive` of it (no git there:
# the times come from its files), at paths of different lengths, running
# scripts/package-windows in each as a release engineer would: unsigned, and signed with a
# throw-away certificate and SOURCE_DATE_EPOCH at the commit's time (without it a signature
# carries the moment of signing). Both trees reuse the Qt of scripts/build-qt-windows
# (scripts/test-windows builds it first); only the program, the zip and the installer are
# built. Uncommitted changes are not in the trees.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

fail() {
    echo "windows.reproducible: FAILED: $*" >&2
    exit 1
}
for tool in git openssl osslsigncode cmp tar; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/bootstrap installs it)"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tallyfold-reproducible.XXXXXX")
trap 'rm -rf "$work"' EXIT
commit=$(git -C "$root" rev-parse HEAD)
# The trees reuse this checkout's Qt only if what it was built from is the commit's.
git -C "$root" diff --quiet HEAD -- scripts/build-qt-windows cmake/mingw-w64-x86_64.cmake \
    packaging/windows/qt ||
    fail "uncommitted changes to what Qt is built from: the trees would build a Qt of their own"
epoch=$(git -C "$root" log -1 --format=%ct)
version=$("$root/scripts/project-version")
zip=tallyfold-$version-windows-x64.zip msi=tallyfold-$version-windows-x64.msi

openssl req -x509 -newkey rsa:3072 -nodes -days 1 -subj "/CN=Tallyfold test signing" \
    -addext "extendedKeyUsage=codeSigning" -keyout "$work/key.pem" -out "$work/cert.pem" \
    >"$work/openssl.log" 2>&1 || fail "openssl: $(cat "$work/openssl.log")"

clone=$work/a archive=$work/build-tree-b/with/a/longer/path
git clone -q --no-checkout "$root" "$clone" && git -C "$clone" checkout -q --detach "$commit" ||
    fail "cannot clone $root into $clone"
# As a source archive of the release comes: every file at the commit's time, and no git.
mkdir -p "$archive" && git -C "$root" archive --format=tar "$commit" | tar -xf - -C "$archive" ||
    fail "cannot unpack a git archive of $commit into $archive"

start=$(date +%s)
for tree in "$clone" "$archive"; do
    out=$work/out-$(basename "$tree")
    mkdir -p "$out/unsigned" "$out/signed"
    (cd "$tree" && env -u TALLYFOLD_SIGN_CERT -u TALLYFOLD_SIGN_KEY -u TALLYFOLD_SIGN_TIMESTAMP \
        -u SOURCE_DATE_EPOCH scripts/package-windows) >"$out/unsigned.log" 2>&1 ||
        fail "package-windows in $tree: $(tail -n 20 "$out/unsigned.log")"
    cp "$tree/build/windows/tallyfold.exe" "$tree/dist/$zip" "$tree/dist/$msi" "$out/unsigned/"
    (cd "$tree" && env -u TALLYFOLD_SIGN_TIMESTAMP TALLYFOLD_SIGN_CERT="$work/cert.pem" \
        TALLYFOLD_SIGN_KEY="$work/key.pem" SOURCE_DATE_EPOCH="$epoch" scripts/package-windows) \
        >"$out/signed.log" 2>&1 || fail "signed package-windows in $tree: $(tail -n 20 "$out/signed.log")"
    cp "$tree/dist/$zip" "$tree/dist/$msi" "$out/signed/"
done
echo "windows.reproducible: a clone and an archive of ${commit:0:12} built in $(($(date +%s) - start)) s"

a=$work/out-a b=$work/out-path
for f in unsigned/tallyfold.exe {unsigned,signed}/{"$zip","$msi"}; do
    [ -f "$a/$f" ] && [ -f "$b/$f" ] || fail "$f was not built in both trees"
    cmp "$a/$f" "$b/$f" >"$work/cmp.log" ||
        fail "$f differs between the clone's and the archive's build: $(head -n 3 "$work/cmp.log")"
    echo "windows.reproducible: $f is the same in both ($(sha256sum <"$a/$f" | cut -c1-16))"
done
# Signing changed the files, so the signed ones are no copy of the unsigned ones.
for f in "$zip" "$msi"; do
    ! cmp -s "$a/unsigned/$f" "$a/signed/$f" || fail "the signed $f is the unsigned one"
done
echo "windows.reproducible: passed"
