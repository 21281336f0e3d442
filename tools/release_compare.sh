#!/usr/bin/env bash
# Compares a rebuilt release with a published one, file by file:
#
#   tools/release_compare.sh PUBLISHED_DIST REBUILT_DIST
#
# Every file that PUBLISHED_DIST/SHA256SUMS lists must be in REBUILT_DIST
# with the same bytes, and the rebuild must make no file that it does not
# list. A rebuilder has no signing keys, so two kinds of file are taken
# from the published release instead of being compared: the setup's
# Authenticode signature (*.sig), which is attached to the rebuilt setup
# before that is compared, and the public key. Each file that differs is
# named, with Debian's diffoscope's report of how, and the script fails.
#
#   BIORHYTHM_AUTHENTICODE_CA  the certificates to check the setup's
#       signature against when attaching it (default: the system's CAs;
#       CI's throwaway certificate is its own CA)
# shellcheck source=SCRIPTDIR/lib/strict.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/strict.sh"
[[ $# -eq 2 ]] || { echo "usage: $0 PUBLISHED_DIST REBUILT_DIST" >&2; exit 2; }
published=$(cd "$1" && pwd)
rebuilt=$(cd "$2" && pwd)
log() { echo "[compare] $*" >&2; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

declare -A listed=()
differing=()
while read -r hash file; do
    listed[$file]=1
    case $file in
    *.sig | biorhythm-archive-keyring.gpg)
        log "$file: made only with the signing keys, taken from the published release"
        continue
        ;;
    esac
    ours=$rebuilt/$file
    if [[ -f $published/$file.sig && -f $ours ]]; then
        # The rebuilt setup is unsigned: the published signature goes on it.
        # osslsigncode checks that the signature fits the file as it attaches it.
        ca=()
        [[ -n ${BIORHYTHM_AUTHENTICODE_CA:-} ]] && ca=(-CAfile "$BIORHYTHM_AUTHENTICODE_CA")
        rm -f "$scratch/attached"
        if ! osslsigncode attach-signature "${ca[@]}" -sigin "$published/$file.sig" -in "$ours" \
            -out "$scratch/attached" >"$scratch/attach.log" 2>&1; then
            grep -iE "mismatch|error|fail" "$scratch/attach.log" >&2 || true
            echo "DIFFERS: $file: the published signature does not attach to the rebuilt setup (above)" >&2
            differing+=("$file")
            continue
        fi
        ours=$scratch/attached
    fi
    if [[ ! -f $ours ]]; then
        echo "DIFFERS: $file is not in the rebuild" >&2
        differing+=("$file")
    elif [[ $(sha256sum <"$ours" | cut -d' ' -f1) != "$hash" ]]; then
        echo "DIFFERS: $file (diffoscope's report follows)" >&2
        diffoscope --text - --max-text-report-size 200000 "$published/$file" "$ours" >&2 || true
        differing+=("$file")
    fi
done <"$published/SHA256SUMS"

while read -r _ file; do
    [[ -n ${listed[$file]:-} ]] || { echo "DIFFERS: the rebuild makes $file, which the release does not list" >&2; differing+=("$file"); }
done <"$rebuilt/SHA256SUMS"

if [[ ${#differing[@]} -gt 0 ]]; then
    echo "FAIL [compare]: ${#differing[@]} file(s) differ from the published release: ${differing[*]}" >&2
    exit 1
fi
log "the rebuild has the same bytes as the release in all ${#listed[@]} files of SHA256SUMS"
