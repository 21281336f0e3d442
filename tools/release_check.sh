#!/usr/bin/env bash
# CI's release leg (tools/dev.sh release-check; as root):
#
#  1. makes throwaway signing keys: a GnuPG key and an Authenticode
#     certificate, in a temporary folder, never in the repository;
#  2. release A: tools/dev.sh release in a fresh clone of the commit, signed
#     with those keys;
#  3. checks what a user checks: sha256sum -c, gpgv over SHA256SUMS and the
#     apt repository's InRelease, osslsigncode verify on the setup; and that
#     a file changed after signing fails each of them; and that the Qt
#     source it ships is the version its Qt DLLs report
#     (tools/check_qt_source.py);
#  4. release B, as a rebuilder makes it: another clone in another folder,
#     unsigned, with another HOME, user name, time zone, locale and umask
#     (and ccache off, as in every release); tools/release_compare.sh then
#     holds B to A file by file, with A's signature attached to B's setup,
#     and shows diffoscope's report of any file that differs;
#  5. release N, the next version: a clone whose changelog gets one more
#     entry, signed like A (the Debian and Windows upgrades start from A and
#     go to N);
#  6. tools/package_check.sh with A's and N's apt repositories: installed
#     with apt into a fresh Debian 13 through a sources entry with
#     signed-by, refused with a wrong key, run, upgraded to N with apt
#     upgrade, purged;
#  7. the upgrade journey under Wine (tests/e2e): A's setup, then N's over
#     it, leave one program, one Start-menu entry and one uninstall entry,
#     with N's version. It reads the windows' layout from the Windows
#     build's folder (tools/dev.sh windows, which CI runs before this leg).
#
#   tools/release_check.sh [--plant PATCH]
#       PATCH is applied to B alone (see tests/plants/): the leg must fail
#       and name the file the fault changes
#   tools/release_check.sh --qt-from-scratch DIST
#       once, not on every run: builds Qt for Windows again from Debian's
#       source in an empty cache folder, without ccache, and compares its
#       DLLs with DIST/BUILDINFO
# shellcheck source=SCRIPTDIR/lib/strict.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/strict.sh"
cd "$(dirname "$0")/.."
checkout=$PWD
log() { echo "[release-check] $*" >&2; }
fail() { echo "FAIL [release-check]: $*" >&2; exit 1; }

plant=""
case ${1:-} in
--plant) plant=$(realpath "$2") ;;
--qt-from-scratch)
    buildinfo=$(realpath "$2")/BUILDINFO
    cache=$(mktemp -d /var/tmp/biorhythm-qt-rebuild.XXXXXX)
    started=$SECONDS
    qt=$(BIORHYTHM_QT_CACHE=$cache CCACHE_DISABLE=1 tools/windows/build-qt.sh | tail -n 1)
    log "Qt for Windows built from scratch in $((SECONDS - started)) s into $qt"
    expected=$(sed -n '/^Qt-For-Windows-DLLs-SHA256:/,/^[^ ]/{/^ /p}' "$buildinfo" | sed 's/^ //')
    [[ -n $expected ]] || fail "$buildinfo lists no Qt DLLs"
    (cd "$qt" && sha256sum -c - <<<"$expected") || fail "the rebuilt Qt DLLs differ from $buildinfo"
    log "the rebuilt Qt DLLs have the hashes of $buildinfo"
    rm -rf "$cache"
    exit 0
    ;;
"") ;;
*) echo "usage: $0 [--plant PATCH | --qt-from-scratch DIST]" >&2; exit 2 ;;
esac

[[ $(id -u) -eq 0 ]] || fail "run it as root: the package check enters chroots"
windows_layout=$checkout/build-windows/tests/e2e/layout.json
[[ -f $windows_layout ]] || fail "no $windows_layout: run tools/dev.sh windows first (the upgrade journey reads it)"
tools/setup.sh release
[[ -z $(git status --porcelain --untracked-files=no) ]] ||
    fail "the checkout has uncommitted changes: the releases are made from the commit"
commit=$(git rev-parse HEAD)
work=$(mktemp -d /var/tmp/biorhythm-release-check.XXXXXX)
trap 'rm -rf "$work"' EXIT
qt_cache=$(dirname "$(tools/windows/build-qt.sh | tail -n 1)")

# 1. Throwaway keys.
keys=$work/keys
mkdir -m 700 -p "$keys/gnupg" "$keys/wrong"
gpg_key() {
    gpg --homedir "$1" --batch --quiet --passphrase '' --quick-gen-key "$2" ed25519 sign 1d 2>/dev/null
    gpg --homedir "$1" --with-colons --list-secret-keys | awk -F: '/^fpr/ { print $10; exit }'
}
fingerprint=$(gpg_key "$keys/gnupg" "Biorhythm release check <release-check@invalid>")
wrong=$(gpg_key "$keys/wrong" "Not the release key <wrong@invalid>")
gpg --homedir "$keys/wrong" --export "$wrong" >"$keys/wrong.gpg"
openssl req -x509 -newkey rsa:3072 -nodes -keyout "$keys/authenticode.key" -out "$keys/authenticode.pem" \
    -days 2 -subj "/CN=Biorhythm release check" -addext extendedKeyUsage=codeSigning 2>/dev/null
signed=(BIORHYTHM_GPG_HOME="$keys/gnupg" BIORHYTHM_GPG_KEY="$fingerprint"
    BIORHYTHM_AUTHENTICODE_CERT="$keys/authenticode.pem" BIORHYTHM_AUTHENTICODE_KEY="$keys/authenticode.key")
log "throwaway keys: GnuPG $fingerprint, Authenticode $(openssl x509 -noout -subject -in "$keys/authenticode.pem")"

# A clone of the commit, in a folder of its own.
clone() {
    git clone --quiet --no-hardlinks "$checkout" "$1"
    git -C "$1" checkout --quiet --detach "$commit"
}
timed() {
    local what=$1 started=$SECONDS
    shift
    "$@"
    log "$what: $((SECONDS - started)) s"
}

# 2. Release A.
clone "$work/a/biorhythm"
timed "release A" env "${signed[@]}" "$work/a/biorhythm/tools/dev.sh" release >/dev/null
a=$work/a/biorhythm/dist

# 3. What a user checks, and that a change after signing is caught.
setup=$(cd "$a" && echo biorhythm-*-setup.exe)
(cd "$a" && sha256sum --quiet -c SHA256SUMS) || fail "sha256sum -c fails in release A"
gpgv --keyring "$a/biorhythm-archive-keyring.gpg" "$a/SHA256SUMS.asc" "$a/SHA256SUMS" 2>/dev/null ||
    fail "gpgv does not accept SHA256SUMS.asc"
gpgv --keyring "$a/biorhythm-archive-keyring.gpg" "$a/dists/stable/InRelease" 2>/dev/null ||
    fail "gpgv does not accept the apt repository's InRelease"
osslsigncode verify -CAfile "$keys/authenticode.pem" -in "$a/$setup" >"$work/verify.log" 2>&1 ||
    { cat "$work/verify.log" >&2; fail "osslsigncode does not verify $setup"; }
changed=$work/changed
mkdir "$changed"
# Each change is certain to alter the bytes: a line added, a byte inverted.
{ cat "$a/SHA256SUMS"; echo "changed after signing"; } >"$changed/SHA256SUMS"
! gpgv --keyring "$a/biorhythm-archive-keyring.gpg" "$a/SHA256SUMS.asc" "$changed/SHA256SUMS" 2>/dev/null ||
    fail "gpgv accepts a SHA256SUMS changed after signing"
cp "$a/$setup" "$changed/$setup"
/usr/bin/python3 -c 'import sys
with open(sys.argv[1], "r+b") as f:
    f.seek(f.seek(0, 2) // 2); b = f.read(1); f.seek(-1, 1); f.write(bytes([b[0] ^ 0xFF]))' "$changed/$setup"
cmp -s "$a/$setup" "$changed/$setup" && fail "the setup was not changed"
! osslsigncode verify -CAfile "$keys/authenticode.pem" -in "$changed/$setup" >/dev/null 2>&1 ||
    fail "osslsigncode verifies a setup changed after signing"
! (cd "$changed" && cp "$a/SHA256SUMS" . && sha256sum --quiet -c --ignore-missing SHA256SUMS >/dev/null 2>&1) ||
    fail "sha256sum -c accepts a setup changed after signing"
log "release A: SHA256SUMS, its signature, InRelease and the setup's signature hold; a changed file fails each"
/usr/bin/python3 tools/check_qt_source.py "$a" || fail "release A's Qt source is not that of its Qt DLLs"

# 4. Release B, as someone else rebuilds it.
clone "$work/b/elsewhere/deeper/biorhythm-rebuild"
if [[ -n $plant ]]; then
    git -C "$work/b/elsewhere/deeper/biorhythm-rebuild" apply "$plant"
    # Committed at the commit's own time, so that SOURCE_DATE_EPOCH stays;
    # the source archive differs as well, as its source does.
    GIT_COMMITTER_DATE="@$(git log -1 --format=%ct "$commit")" \
        git -C "$work/b/elsewhere/deeper/biorhythm-rebuild" -c user.name=plant -c user.email=plant@invalid \
        commit --quiet -a -m "plant: $(basename "$plant")"
    log "planted $(basename "$plant") in release B (its source archive differs too)"
fi
mkdir -p "$work/b/home"
timed "release B" env -i PATH="$PATH" HOME="$work/b/home" USER=rebuilder LOGNAME=rebuilder \
    TZ=Asia/Tokyo LANG=ja_JP.UTF-8 BIORHYTHM_QT_CACHE="$qt_cache" \
    bash -c 'umask 077 && exec "$0" release' "$work/b/elsewhere/deeper/biorhythm-rebuild/tools/dev.sh" >/dev/null
b=$work/b/elsewhere/deeper/biorhythm-rebuild/dist
BIORHYTHM_AUTHENTICODE_CA=$keys/authenticode.pem tools/release_compare.sh "$a" "$b" || fail "release B, rebuilt elsewhere, is not release A (above)"
[[ -n $plant ]] && fail "the plant $(basename "$plant") changed nothing that the comparison saw"

# 5. The next version: one more changelog entry, the one place where the
# version is written.
clone "$work/n/biorhythm"
current=$(sed -n '1s/^biorhythm (\([0-9.]*\)) .*/\1/p' "$work/n/biorhythm/packaging/changelog.in")
next=$(printf '%s' "$current" | awk -F. '{ printf "%d.%02d", $1, $2 + 1 }')
{
    printf 'biorhythm (%s) unstable; urgency=medium\n\n' "$next"
    printf '  * Release check: the version after %s.\n' "$current"
    printf '  ・リリースの確認用：%s の次の版です。\n\n' "$current"
    printf ' -- @BIORHYTHM_MAINTAINER@  %s\n\n' "$(date -u -R)"
    cat "$work/n/biorhythm/packaging/changelog.in"
} >"$work/changelog" && mv "$work/changelog" "$work/n/biorhythm/packaging/changelog.in"
git -C "$work/n/biorhythm" -c user.name=release-check -c user.email=release-check@invalid \
    commit --quiet -a -m "Version $next, for the upgrade check"
timed "release N" env "${signed[@]}" "$work/n/biorhythm/tools/dev.sh" release >/dev/null
n=$work/n/biorhythm/dist
log "release N: version $next"

# 6. Installed from the signed repository, refused with a wrong key,
# upgraded to N.
BIORHYTHM_APT_REPOSITORY=$a BIORHYTHM_APT_NEXT=$n BIORHYTHM_APT_WRONG_KEY=$keys/wrong.gpg \
    tools/package_check.sh || fail "the package check from the apt repository failed (above)"

# 7. The Windows upgrade, under Wine.
/usr/bin/python3 tests/e2e/e2e.py run upgrade wine --layout "$windows_layout" \
    --setup "$a/$setup" --next-setup "$n/${setup/$current/$next}" --keep "$checkout/build-release-check/upgrade.wine" ||
    fail "the Windows upgrade from $current to $next failed (above)"
log "passed: A reproduced by B, signatures checked, apt install, wrong key refused, apt upgrade and" \
    "Windows upgrade to $next"
