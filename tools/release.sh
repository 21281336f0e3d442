#!/usr/bin/env bash
# Makes a release of the checked-out commit in dist/ (tools/dev.sh release):
#
#   biorhythm-VERSION.tar.gz          the source, made from git
#   biorhythm_VERSION_amd64.deb       the Debian package (Debian 12 and 13)
#   biorhythm-VERSION-setup.exe       the Windows installer
#   biorhythm-VERSION-win64.zip       the same program without installing
#   qt6-base_*.dsc, *.tar.xz          Debian's source package of the Qt that
#                                     the Windows files hold, untouched
#   BUILDINFO                         the commit, SOURCE_DATE_EPOCH, the
#                                     exact versions of the tools and
#                                     libraries, the hashes of the Qt DLLs
#   RELEASE-NOTES.ja.md, .en.md       from the changelog
#   dists/stable/...                  an apt repository of the package
#   SHA256SUMS                        every file above
#
# Every file is built from the source archive alone, and the same commit
# gives the same bytes in any folder, for any user, time zone, locale or
# umask: SOURCE_DATE_EPOCH is the commit's time, and nothing of the machine
# but the Debian packages listed in BUILDINFO goes in.
#
# Signing, with keys from outside the repository (all four, or none):
#   BIORHYTHM_GPG_HOME, BIORHYTHM_GPG_KEY
#       a GnuPG home and the key in it: SHA256SUMS.asc (detached) and the
#       apt repository's InRelease and Release.gpg, and the public key as
#       biorhythm-archive-keyring.gpg
#   BIORHYTHM_AUTHENTICODE_CERT, BIORHYTHM_AUTHENTICODE_KEY
#       PEM files: the setup signed with Authenticode at the commit's time,
#       and its signature alone as biorhythm-VERSION-setup.exe.sig, which a
#       rebuilder attaches to an own build to compare it
# Without them the same files are made unsigned, and the last lines say so.
#
#   BIORHYTHM_DIST   where to write instead of dist/
# shellcheck source=SCRIPTDIR/lib/strict.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/strict.sh"
cd "$(dirname "$0")/.."
checkout=$PWD
log() { echo "[release] $*" >&2; }
fail() { echo "FAIL [release]: $*" >&2; exit 1; }

tools/setup.sh release

[[ -z $(git status --porcelain --untracked-files=no) ]] ||
    fail "the checkout has uncommitted changes: a release is made from a commit alone"

signing=()
for variable in BIORHYTHM_GPG_HOME BIORHYTHM_GPG_KEY BIORHYTHM_AUTHENTICODE_CERT BIORHYTHM_AUTHENTICODE_KEY; do
    [[ -n ${!variable:-} ]] && signing+=("$variable")
done
[[ ${#signing[@]} -eq 0 || ${#signing[@]} -eq 4 ]] ||
    fail "give all four signing variables or none; set: ${signing[*]}"

# The build's surroundings, made the same everywhere.
commit=$(git rev-parse HEAD)
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C.UTF-8 CCACHE_DISABLE=1
unset LANGUAGE
umask 022

version=$(sed -n '1s/^biorhythm (\([0-9.]*\)) .*/\1/p' packaging/changelog.in)
[[ -n $version ]] || fail "packaging/changelog.in: no version on its first line"
name=biorhythm-$version
dist=${BIORHYTHM_DIST:-$checkout/dist}
work=$checkout/build-release
rm -rf "$dist" "$work"
mkdir -p "$dist" "$work"
log "biorhythm $version, commit $commit, SOURCE_DATE_EPOCH $SOURCE_DATE_EPOCH"

# 1. The source archive, and everything else built from it unpacked.
git archive --format=tar --prefix="$name/" "$commit" | gzip -9n >"$dist/$name.tar.gz"
tar -xzf "$dist/$name.tar.gz" -C "$work"
source_tree=$work/$name

# 2. The Debian package, with Debian's build flags (which map the source
# folder to "." in what the compiler records) and lintian's check.
(cd "$source_tree" && tools/dev.sh package) >"$work/package.log" 2>&1 ||
    { tail -40 "$work/package.log" >&2; fail "the Debian package failed (above; $work/package.log)"; }
deb=$(tail -n 1 "$work/package.log")
[[ -f $deb ]] || fail "tools/dev.sh package printed no .deb: $deb"
cp "$deb" "$dist/"
log "package: $(basename "$deb")"

# 3. The Windows installer and zip, against the cached Qt for Windows.
qt=$(tools/windows/build-qt.sh | tail -n 1)
(
    cd "$source_tree"
    export BIORHYTHM_QT_WINDOWS=$qt
    cmake --preset windows -DBUILD_TESTING=OFF "-DCMAKE_CXX_FLAGS=-ffile-prefix-map=$source_tree=."
    cmake --build --preset windows --target windows_installer
) >"$work/windows.log" 2>&1 || { tail -40 "$work/windows.log" >&2; fail "the Windows build failed (above)"; }
cp "$source_tree/build-windows/$name-setup.exe" "$source_tree/build-windows/$name-win64.zip" "$dist/"
log "Windows: $name-setup.exe, $name-win64.zip"

# 4. The corresponding source of Qt's DLLs: Debian's source package as apt
# fetched it.
qt_source=$(tools/windows/build-qt.sh --source-package | tail -n 1)
cp "$qt_source"/* "$dist/"
qt_version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev)
log "Qt's source: $(cd "$qt_source" && echo *)"

# 5. What went in.
build_packages=(
    cmake ninja-build make g++ g++-12 gcc-12 cpp-12 binutils libc6-dev libstdc++-12-dev dpkg-dev
    qt6-base-dev qt6-base-dev-tools libqt6core6 libqt6gui6 libqt6widgets6 qt6-translations-l10n
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix-runtime
    binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev mingw-w64-common
    nsis nsis-common zip gzip tar git apt-utils osslsigncode
)
{
    echo "Format: biorhythm-buildinfo 1"
    echo "Source: biorhythm"
    echo "Version: $version"
    echo "Commit: $commit"
    echo "Source-Date-Epoch: $SOURCE_DATE_EPOCH"
    echo "Build-Architecture: $(dpkg --print-architecture)"
    echo "Build-System: $(. /etc/os-release && echo "$PRETTY_NAME")"
    echo "Built-With: tools/dev.sh release"
    echo "Installed-Build-Depends:"
    dpkg-query -W -f=' ${Package} (= ${Version}),\n' "${build_packages[@]}" | sed '$ s/,$//'
    echo "Qt-For-Windows: qt6-base $qt_version, built by tools/windows/build-qt.sh"
    echo "Qt-For-Windows-Source-Date-Epoch: $(tar -xOJf "$qt_source"/qt6-base_*.debian.tar.xz debian/changelog |
        dpkg-parsechangelog -l- -S Timestamp)"
    echo "Qt-For-Windows-DLLs-SHA256:"
    (cd "$qt" && sha256sum bin/Qt6Core.dll bin/Qt6Gui.dll bin/Qt6Widgets.dll \
        plugins/platforms/qwindows.dll plugins/imageformats/qico.dll) | sed 's/^/ /'
} >"$dist/BUILDINFO"

# 6. Release notes.
/usr/bin/python3 tools/release_notes.py packaging/changelog.in "$dist"

# 7. Signing the setup: the signature's time is the commit's, so that the
# same key gives the same bytes.
setup=$dist/$name-setup.exe
if [[ ${#signing[@]} -eq 4 ]]; then
    osslsigncode sign -certs "$BIORHYTHM_AUTHENTICODE_CERT" -key "$BIORHYTHM_AUTHENTICODE_KEY" \
        -h sha256 -n "バイオリズム $version" -time "$SOURCE_DATE_EPOCH" \
        -in "$setup" -out "$work/signed.exe" >/dev/null || fail "osslsigncode could not sign the setup"
    mv "$work/signed.exe" "$setup"
    osslsigncode extract-signature -in "$setup" -out "$setup.sig" >/dev/null ||
        fail "osslsigncode could not extract the setup's signature"
    gpg --homedir "$BIORHYTHM_GPG_HOME" --export "$BIORHYTHM_GPG_KEY" >"$dist/biorhythm-archive-keyring.gpg"
    [[ -s $dist/biorhythm-archive-keyring.gpg ]] || fail "GnuPG has no key $BIORHYTHM_GPG_KEY"
fi

# 8. The apt repository: dist/ is its root, so the package is not copied.
suite=dists/stable
mkdir -p "$dist/$suite/main/binary-amd64"
(
    cd "$dist"
    apt-ftparchive packages . >"$suite/main/binary-amd64/Packages"
    gzip -9nk "$suite/main/binary-amd64/Packages"
    apt-ftparchive \
        -o APT::FTPArchive::Release::Origin=Biorhythm -o APT::FTPArchive::Release::Label=Biorhythm \
        -o APT::FTPArchive::Release::Suite=stable -o APT::FTPArchive::Release::Codename=stable \
        -o APT::FTPArchive::Release::Architectures=amd64 -o APT::FTPArchive::Release::Components=main \
        -o APT::FTPArchive::Release::Description="Biorhythm for Debian 12 and 13" \
        -o "APT::FTPArchive::Release::Date=$(date -u -d "@$SOURCE_DATE_EPOCH" -R)" \
        release "$suite" >"$work/Release"
    mv "$work/Release" "$suite/Release"
)

# 9. The checksums, and their signature. OpenPGP signatures carry their own
# time, so they are left out of SHA256SUMS: each is checked with gpgv.
(
    cd "$dist"
    find . -type f ! -name SHA256SUMS ! -name '*.asc' ! -name InRelease ! -name Release.gpg -printf '%P\n' |
        LC_ALL=C sort | xargs sha256sum >SHA256SUMS
)
if [[ ${#signing[@]} -eq 4 ]]; then
    gpg=(gpg --homedir "$BIORHYTHM_GPG_HOME" --batch --yes --quiet -u "$BIORHYTHM_GPG_KEY")
    "${gpg[@]}" --armor --detach-sign -o "$dist/SHA256SUMS.asc" "$dist/SHA256SUMS"
    "${gpg[@]}" --clearsign -o "$dist/$suite/InRelease" "$dist/$suite/Release"
    "${gpg[@]}" --armor --detach-sign -o "$dist/$suite/Release.gpg" "$dist/$suite/Release"
    log "signed: SHA256SUMS.asc, $suite/InRelease and Release.gpg with $BIORHYTHM_GPG_KEY;" \
        "$name-setup.exe with Authenticode ($(basename "$setup").sig)"
else
    log "UNSIGNED: no keys given (BIORHYTHM_GPG_HOME, BIORHYTHM_GPG_KEY, BIORHYTHM_AUTHENTICODE_CERT," \
        "BIORHYTHM_AUTHENTICODE_KEY); SHA256SUMS, the setup and the apt repository are not signed"
fi
rm -rf "$work"
(cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not hold in $dist"
log "$(wc -l <"$dist/SHA256SUMS") files in $dist"
echo "$dist"
