#!/usr/bin/env bash
# Two clean builds of the same sources give the same Windows download, byte for byte: the
# exe, the zip and the installer, unsigned and signed with one key; and a third party
# confirms a time-stamped release by attaching its signatures to their own build.
#   reproducible.sh
# Builds the checkout's last commit in a clone and in a `git archive` of it (no git there:
# the times come from its files), at paths of different lengths, running
# scripts/package-windows in each as a release engineer would: unsigned, and signed with a
# throw-away certificate and SOURCE_DATE_EPOCH at the commit's time (without it a signature
# carries the moment of signing). Then the clone's build is signed as a release is, with a
# time stamp from a server of the test's own (`openssl ts`, on 127.0.0.1 only), and the
# archive's unsigned build, naming the release's publisher as the signed exe does and given
# the release's extracted signatures, becomes the release's exe, Explorer command and
# package (where osslsigncode signs packages), and installer. Both trees reuse the Qt of scripts/build-qt-windows
# (scripts/test-windows builds it first); only the program, the zip and the installer are
# built. Uncommitted changes are not in the trees.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

fail() {
    echo "windows.reproducible: FAILED: $*" >&2
    exit 1
}
for tool in git openssl osslsigncode cmp tar unzip msiextract python3; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/bootstrap installs it)"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tallyfold-reproducible.XXXXXX")
tsa_pid=""
stop_tsa() {
    [ -n "$tsa_pid" ] || return 0
    kill "$tsa_pid" 2>/dev/null || true
    wait "$tsa_pid" 2>/dev/null || true # ended by the signal
    tsa_pid=""
}
trap 'stop_tsa; rm -rf "$work"' EXIT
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

# --- a time-stamped release, and its confirmation ------------------------------------------
# A time-stamp authority of the test's own, on the loopback address only.
tsa=$work/tsa
mkdir "$tsa"
openssl req -x509 -newkey rsa:3072 -nodes -days 1 -subj "/CN=Tallyfold test time stamps" \
    -addext "extendedKeyUsage=critical,timeStamping" -addext "keyUsage=critical,digitalSignature" \
    -keyout "$tsa/key.pem" -out "$tsa/cert.pem" >"$work/openssl.log" 2>&1 ||
    fail "openssl: $(cat "$work/openssl.log")"
echo 01 >"$tsa/serial"
printf '%s\n' "[ tsa ]" "default_tsa = local" "[ local ]" "serial = $tsa/serial" \
    "signer_cert = $tsa/cert.pem" "signer_key = $tsa/key.pem" "signer_digest = sha256" \
    "default_policy = 1.3.6.1.4.1.32473.1" "digests = sha256, sha384, sha512" \
    "accuracy = secs:1" "ess_cert_id_alg = sha256" >"$tsa/tsa.cnf"
python3 "$here/timestamp-server.py" "$tsa" 2>"$tsa/server.log" &
tsa_pid=$!
for _ in $(seq 100); do
    [ -f "$tsa/port" ] || ! kill -0 "$tsa_pid" 2>/dev/null && break
    sleep 0.1
done
[ -f "$tsa/port" ] || fail "the time-stamp server did not start: $(cat "$tsa/server.log")"
stamps="http://127.0.0.1:$(cat "$tsa/port")/"

# The release: the clone's build signed at the moment of signing, with a time stamp.
release=$work/release
mkdir -p "$release/files"
(cd "$clone" && env -u SOURCE_DATE_EPOCH TALLYFOLD_SIGN_CERT="$work/cert.pem" \
    TALLYFOLD_SIGN_KEY="$work/key.pem" TALLYFOLD_SIGN_TIMESTAMP="$stamps" scripts/package-windows) \
    >"$release/build.log" 2>&1 ||
    fail "time-stamped package-windows: $(tail -n 20 "$release/build.log") $(cat "$tsa/server.log")"
stop_tsa
cp "$clone/dist/$zip" "$clone/dist/$msi" "$release/"
unzip -q -d "$release/files" "$release/$zip"
for f in "$release/files/tallyfold.exe" "$release/$msi"; do
    osslsigncode verify -CAfile "$work/cert.pem" -TSA-CAfile "$tsa/cert.pem" -in "$f" \
        >"$work/verify.log" 2>&1 && grep -q 'Timestamp time:' "$work/verify.log" ||
        fail "$(basename "$f") of the release has no verified time stamp: $(tail -n 20 "$work/verify.log")"
done

# The third party has the release's zip and installer alone; the installer's files (the
# Explorer command and its package, where the release has them) come out with msiextract.
msiextract -C "$release/msi" "$release/$msi" >"$work/msiextract.log" 2>&1 ||
    fail "msiextract of the release's installer: $(tail -n 20 "$work/msiextract.log")"
installed=$release/msi/Programs/Tallyfold
[ -f "$installed/tallyfold.exe" ] || fail "no tallyfold.exe in the release's installer"
# The package names the release's publisher, which one's own exe must name too.
publisher=""
if [ -f "$installed/tallyfold.msix" ]; then
    publisher=$(python3 -c 'import sys, zipfile, xml.etree.ElementTree as ET
ns = "{http://schemas.microsoft.com/appx/manifest/foundation/windows10}"
manifest = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read("AppxManifest.xml"))
print(manifest.find(ns + "Identity").get("Publisher"))' "$installed/tallyfold.msix") ||
        fail "cannot read the publisher of the release's package"
fi
# Where osslsigncode signs no package (Debian 12's own 2.5), a signed release has none.
if "$root/packaging/windows/sign" --can-sign-packages 2>/dev/null; then
    [ -n "$publisher" ] && [ -f "$installed/tallyfold-shell.dll" ] ||
        fail "the signed release has no Explorer command and package"
else
    [ -z "$publisher" ] && [ ! -e "$installed/tallyfold-shell.dll" ] ||
        fail "a package in a release signed by an osslsigncode that signs none"
    echo "windows.reproducible: $("$root/packaging/windows/sign" --can-sign-packages 2>&1 || true):" \
        "the release has no package, and is confirmed without one"
fi
(cd "$archive" && env -u TALLYFOLD_SIGN_CERT -u TALLYFOLD_SIGN_KEY -u TALLYFOLD_SIGN_TIMESTAMP \
    -u SOURCE_DATE_EPOCH TALLYFOLD_PACKAGE_PUBLISHER="$publisher" scripts/package-windows) \
    >"$work/own.log" 2>&1 || fail "package-windows naming '$publisher': $(tail -n 20 "$work/own.log")"

# One's own unsigned build, with the release's signatures attached (checked against the
# certificates as they go on), is the release, byte for byte.
mine=$work/mine
mkdir -p "$mine/own" "$mine/sig"
unzip -q -d "$mine/own" "$archive/dist/$zip"
attach() { # SIGNED UNSIGNED OUT
    local sig
    sig=$mine/sig/$(basename "$3").sig
    osslsigncode extract-signature -in "$1" -out "$sig" >"$work/attach.log" 2>&1 &&
        osslsigncode attach-signature -sigin "$sig" -CAfile "$work/cert.pem" \
            -TSA-CAfile "$tsa/cert.pem" -in "$2" -out "$3" >>"$work/attach.log" 2>&1 ||
        fail "cannot attach the signature of $1 to $2: $(tail -n 20 "$work/attach.log")"
}
same() { # MINE RELEASE WHAT
    cmp "$1" "$2" >"$work/cmp.log" ||
        fail "$3 with the release's signature attached is not the release's: $(head -n 3 "$work/cmp.log")"
}
attach "$release/files/tallyfold.exe" "$mine/own/tallyfold.exe" "$mine/tallyfold.exe"
same "$mine/tallyfold.exe" "$release/files/tallyfold.exe" "the exe"
cmp -s "$release/files/tallyfold.exe" "$installed/tallyfold.exe" ||
    fail "the release's installer holds another exe than its zip"
for f in LICENSE README.txt; do
    cmp -s "$mine/own/$f" "$release/files/$f" || fail "$f in the zip is not the release's"
done
explorer=()
if [ -n "$publisher" ]; then
    own=$archive/dist/explorer
    mkdir -p "$mine/explorer"
    cp -R "$own/Assets" "$mine/explorer/"
    attach "$installed/tallyfold-shell.dll" "$own/tallyfold-shell.dll" "$mine/explorer/tallyfold-shell.dll"
    attach "$installed/tallyfold.msix" "$own/tallyfold.msix" "$mine/explorer/tallyfold.msix"
    # The signature's entry then carries the moment of attaching; the release's has the
    # package's one time.
    "$root/packaging/windows/make-msix" --settle-signature "$mine/explorer/tallyfold.msix" ||
        fail "make-msix --settle-signature"
    same "$mine/explorer/tallyfold-shell.dll" "$installed/tallyfold-shell.dll" "the Explorer command's DLL"
    same "$mine/explorer/tallyfold.msix" "$installed/tallyfold.msix" "the package"
    for f in Assets/tallyfold-48.png Assets/tallyfold-256.png; do
        cmp -s "$mine/explorer/$f" "$installed/$f" || fail "$f is not the release's"
    done
    explorer=(--explorer "$mine/explorer")
fi
(cd "$archive" && SOURCE_DATE_EPOCH=$epoch packaging/windows/make-installer "${explorer[@]}" \
    "$mine/tallyfold.exe" "$mine/own/LICENSE" "$mine/own/README.txt" "$version" "$mine/msi" \
    data/icons/org.example.Tallyfold.ico) >"$work/installer.log" 2>&1 ||
    fail "make-installer around the signed files: $(tail -n 20 "$work/installer.log")"
attach "$release/$msi" "$mine/msi/$msi" "$mine/$msi"
same "$mine/$msi" "$release/$msi" "the installer"
echo "windows.reproducible: the release's time-stamped signatures attached to the archive's" \
    "build give the release's exe ($(sha256sum <"$mine/tallyfold.exe" | cut -c1-16))," \
    "${publisher:+"Explorer command ($(sha256sum <"$mine/explorer/tallyfold-shell.dll" | cut -c1-16)), package ($(sha256sum <"$mine/explorer/tallyfold.msix" | cut -c1-16)), "}and" \
    "installer ($(sha256sum <"$mine/$msi" | cut -c1-16))"
echo "windows.reproducible: passed"
