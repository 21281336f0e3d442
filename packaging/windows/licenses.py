"""The licences of what the Windows program ships: one table from every
shipped file to its licence entries, and the texts of those entries, which
`collect` gathers at build time into the folder installed as `licenses/`.

    licenses.py collect OUT --source-package DIR --project-root DIR
                        --version VERSION
        writes OUT/index.txt (every shipped file and its licences, and where
        the corresponding source is) and one text per licence entry, taken
        from Debian's qt6-base source package (its orig tarball, in DIR, with
        Qt's qt_attribution.json files), from the Debian packages of the
        MinGW-w64 toolchain (/usr/share/doc/<package>/copyright) and from
        the program's own LICENSE

tests/windows/check_licenses.py holds the staged folder and the zip to this
table, and the table to the Qt that was built.

Which third-party code Qt compiles into which library was read from the
build of tools/windows/build-qt.sh (its build.ninja: the objects and the
bundled static libraries each DLL links; Qt's configure summary); whatever
a Qt feature decides carries that feature, and the check compares it with
the features of the Qt it finds.
"""
import argparse
import fnmatch
import json
import os
import posixpath
import re
import subprocess
import sys
import tarfile

# ---- The licence entries ---------------------------------------------------------
# Each entry is one text in licenses/. Its text comes from one of:
#   ("project", path)       the program's own file
#   ("qt", path)            a file of Qt's source (the orig tarball)
#   ("qt-attribution", id)  the entry of that Id in Qt's qt_attribution.json
#                           files: its name, version, copyright and licence
#                           files, as Qt lists them
#   ("debian", package)     /usr/share/doc/<package>/copyright
# and its title says what it covers, in Japanese and English.
PROJECT = {
    "biorhythm": ("LICENSE-biorhythm.txt", ("project", "LICENSE"),
                  "バイオリズム (this program): MIT License"),
}
TOOLCHAIN = {
    "gcc-runtime": ("gcc-mingw-w64-copyright.txt", ("debian", "gcc-mingw-w64-base"),
                    "GCC の実行時ライブラリ / GCC run-time libraries (libstdc++, libgcc, libssp): "
                    "GPL-3 with the GCC Runtime Library Exception 3.1 (GPL-3: GPL-3.0.txt)"),
    "mingw-w64": ("mingw-w64-copyright.txt", ("debian", "mingw-w64-x86-64-dev"),
                  "MinGW-w64 (winpthreads, start-up code of every program file): "
                  "ZPL-2.1, MIT and others, as listed"),
}
QT = {
    "qt": ("LGPL-3.0.txt", ("qt", "LICENSES/LGPL-3.0-only.txt"),
           "Qt 6 (Qt Core, Qt GUI, Qt Widgets, plugins, translations): "
           "GNU Lesser General Public License v3 (with GPL-3.0.txt)"),
    "gpl-3": ("GPL-3.0.txt", ("qt", "LICENSES/GPL-3.0-only.txt"),
              "GNU General Public License v3: part of the LGPL v3 and of GCC's licence"),
}

# Third-party code in Qt, by the Id of its qt_attribution.json entry: the
# shipped files it is compiled into, and the Qt feature expression that
# compiles it in ("feature" on, "!feature" off), where a feature decides it.
CORE, GUI, OPENGL = "Qt6Core.dll", "Qt6Gui.dll", "Qt6Gui.dll platforms/qwindows.dll"
QT_THIRD_PARTY = {
    "doubleconversion": (CORE, "doubleconversion !system_doubleconversion"),
    "zlib": (CORE, "!system_zlib"),
    "pcre2": (CORE, "regularexpression !system_pcre2"),
    "pcre2-sljit": (CORE, "regularexpression !system_pcre2"),
    "blake2": (CORE, "!system_libb2"),
    "easing": (CORE, "easingcurve"),
    "md4": (CORE, ""),
    "md5": (CORE, ""),
    "sha1": (CORE, ""),
    "rfc6234": (CORE, ""),
    "sha3_endian": (CORE, ""),
    "sha3_keccak": (CORE, ""),
    "tinycbor": (CORE, "cborstreamreader"),
    "siphash": (CORE, ""),
    "unicode-character-database": (CORE, ""),
    "unicode-cldr": (CORE, ""),
    "freetype": (GUI, "freetype !system_freetype"),
    "freetype-zlib": (GUI, "freetype !system_freetype"),
    "freetype-bdf": (GUI, "freetype !system_freetype"),
    "freetype-pcf": (GUI, "freetype !system_freetype"),
    "harfbuzz-ng": (GUI, "harfbuzz !system_harfbuzz"),
    "libpng": (GUI, "png !system_png"),
    "md4c": (GUI, "textmarkdownreader !system_textmarkdownreader"),
    "icc-sRGB-color-profile": (GUI, "pdf"),
    "aglfn": (GUI, "pdf"),
    "grayraster": (GUI, ""),
    "smooth-scaling-algorithm": (GUI, ""),
    "xserverhelper": (GUI, ""),
    "opengl-headers": (OPENGL, "opengl"),
    "opengl-es2-headers": (OPENGL, "opengl"),
}
# Every other Id of Qt's attribution files, or a pattern (fnmatch, any case)
# that stands for several: the Qt feature expression that would compile it
# in (it must not hold), or "", and why none of it ships.
QT_NOT_SHIPPED = {
    "vulkan*": ("vulkan", "Vulkan is off"),
    "libjpeg": ("jpeg", "JPEG is off"),
    "libdbus-1-headers": ("dbus", "D-Bus is off"),
    "libpsl": ("network", "Qt Network is off"),
    "psl": ("network", "Qt Network is off"),
    "android-native-style": ("", "Android only"),
    "android-gradle-wrapper": ("", "Android only"),
    "forkfd": ("", "Unix only"),
    "pixman": ("", "ARM NEON only"),
    "vera_font": ("", "WebAssembly only"),
    "dejayvu": ("", "WebAssembly only"),
    "xcb-xinput": ("", "X11 only"),
    "qeventdispatcher_cf": ("", "macOS only"),
    "cocoa-platform-plugin": ("", "macOS only"),
    "valgrind": ("", "Qt Test, which does not ship"),
    "cycle": ("", "Qt Test, which does not ship"),
    "linuxperf": ("", "Qt Test, which does not ship"),
}



def not_shipped(attribution_id):
    """The entry of QT_NOT_SHIPPED that covers this Id, or None."""
    return next((pattern for pattern in QT_NOT_SHIPPED if fnmatch.fnmatch(attribution_id.lower(), pattern.lower())),
                None)


ENTRIES = {**PROJECT, **TOOLCHAIN, **QT}
for _id in QT_THIRD_PARTY:
    ENTRIES[_id] = (f"qt-{_id}.txt", ("qt-attribution", _id), None)   # title from the attribution

# ---- What ships, and under which licences -------------------------------------------
# Every program file holds MinGW-w64's start-up code and links GCC's
# run-time support; Qt's third-party code adds to Qt's files (above).
RUNTIME = ["mingw-w64", "gcc-runtime", "gpl-3"]
QT_LIB = ["qt", "gpl-3"]
SHIPPED = {
    "biorhythm.exe": ["biorhythm"] + RUNTIME,
    "qt.conf": ["biorhythm"],
    "Qt6Core.dll": QT_LIB + RUNTIME,
    "Qt6Gui.dll": QT_LIB + RUNTIME,
    "Qt6Widgets.dll": QT_LIB + RUNTIME,
    "platforms/qwindows.dll": QT_LIB + RUNTIME,
    "imageformats/qico.dll": QT_LIB + RUNTIME,
    "translations/qtbase_ja.qm": QT_LIB,
    "libstdc++-6.dll": ["gcc-runtime", "gpl-3", "mingw-w64"],
    "libgcc_s_seh-1.dll": ["gcc-runtime", "gpl-3", "mingw-w64"],
    "libwinpthread-1.dll": ["mingw-w64"],
}
for _id, (_files, _) in QT_THIRD_PARTY.items():
    for _file in _files.split():
        SHIPPED.setdefault(_file, []).append(_id)
FOLDER = "licenses"
INDEX = "index.txt"


def licence_files():
    """The files of the licences folder, as shipped."""
    return sorted([f"{FOLDER}/{INDEX}"] + [f"{FOLDER}/{ENTRIES[e][0]}" for e in used_entries()])


def used_entries():
    return sorted({e for entries in SHIPPED.values() for e in entries})


def shipped_files():
    """Every file the Windows program ships: the program's folder and the
    zip hold exactly these (the installer adds its uninstaller)."""
    return sorted(list(SHIPPED) + licence_files())


def features_hold(expression, features):
    """Whether every word of expression holds in features (name -> bool;
    "!name": the feature is off). A feature Qt does not know fails."""
    words = expression.split()
    unknown = [w for w in words if w.lstrip("!") not in features]
    if unknown:
        raise KeyError(f"Qt has no feature {', '.join(unknown)}")
    return all(features[w.lstrip("!")] != w.startswith("!") for w in words)


# ---- Gathering the texts ------------------------------------------------------------

def read_source_package(folder):
    """The orig tarball's attribution entries (Id -> entry, with its folder)
    and its licence-like files (path in the source -> bytes), and the
    source package's version and files."""
    dsc = [n for n in sorted(os.listdir(folder)) if n.endswith(".dsc")]
    if len(dsc) != 1:
        sys.exit(f"error: {folder} should hold one .dsc, holds {dsc}")
    text = open(os.path.join(folder, dsc[0]), encoding="utf-8").read()
    version = re.search(r"^Version: (\S+)", text, re.M).group(1)
    orig = [n for n in os.listdir(folder) if ".orig.tar." in n]
    attributions, files = {}, {}
    with tarfile.open(os.path.join(folder, orig[0]), "r|*") as tar:
        for member in tar:
            if not member.isfile():
                continue
            path = member.name.split("/", 1)[1]
            name = posixpath.basename(path)
            wanted = (name == "qt_attribution.json" or path.startswith("LICENSES/")
                      or re.search(r"LICEN[CS]E|COPYING", name, re.I))
            if wanted and not path.startswith(("tests/", "examples/")):
                files[path] = tar.extractfile(member).read()
    for path, data in files.items():
        if posixpath.basename(path) != "qt_attribution.json" or path.startswith(("util/", "cmake/")):
            continue
        entries = json.loads(data.decode("utf-8"), strict=False)
        for entry in entries if isinstance(entries, list) else [entries]:
            attributions[entry["Id"]] = dict(entry, folder=posixpath.dirname(path))
    return attributions, files, version, sorted(os.listdir(folder))


def attribution_text(entry, files):
    """One third-party component of Qt: what Qt's attribution says of it,
    then its licence texts."""
    lines = [f"{entry['Name']}" + (f" {entry['Version']}" if entry.get("Version") else ""),
             "",
             f"Qt's source: {entry['folder']}/ (qt_attribution.json, Id {entry['Id']})",
             f"Qt's use: {entry.get('QtUsage', '').strip()}",
             f"License: {entry.get('License', '')}" + (f" ({entry['LicenseId']})" if entry.get("LicenseId") else ""),
             "", entry.get("Copyright", "").strip(), ""]
    names = entry.get("LicenseFiles") or ([entry["LicenseFile"]] if entry.get("LicenseFile") else [])
    out = "\n".join(lines)
    for name in names:
        path = posixpath.normpath(posixpath.join(entry["folder"], name))
        if path not in files:
            sys.exit(f"error: {entry['Id']}: Qt's source has no {path}")
        out += f"\n---- {path} ----\n\n" + files[path].decode("utf-8", "replace")
    return out


def entry_text(entry_id, project_root, attributions, files):
    kind, where = ENTRIES[entry_id][1]
    if kind == "project":
        return open(os.path.join(project_root, where), encoding="utf-8").read()
    if kind == "qt":
        return files[where].decode("utf-8")
    if kind == "qt-attribution":
        if where not in attributions:
            sys.exit(f"error: Qt's source has no attribution Id {where}")
        return attribution_text(attributions[where], files)
    return open(f"/usr/share/doc/{where}/copyright", encoding="utf-8", errors="replace").read()


def entry_title(entry_id, attributions):
    title = ENTRIES[entry_id][2]
    if title:
        return title
    a = attributions[entry_id]
    version = f" {a['Version']}" if a.get("Version") else ""
    return f"{a['Name']}{version}, in Qt: {a.get('License', '')}"


def debian_source(package):
    """The Debian source package and version of an installed package, and
    the source packages it was built with (Built-Using)."""
    return subprocess.run(["dpkg-query", "-W", "-f=${source:Package} ${source:Version}\t${Built-Using}", package],
                          capture_output=True, text=True, check=True).stdout.split("\t")


def entries_of(shipped):
    """The licence entries of a shipped file, each once, in the table's order."""
    return list(dict.fromkeys(SHIPPED[shipped]))


def index_text(version, attributions, qt_version, qt_files):
    rule = "-" * 60
    lines = [f"バイオリズム {version}: ライセンス一覧 / Licences", "=" * 60, "",
             "このフォルダーには、バイオリズムとともに配布するファイルのライセンスがあります。",
             "ファイルごとに、それを対象とするライセンス文書 (このフォルダーのファイル) を示します。",
             "This folder holds the licences of the files distributed with Biorhythm:",
             "under each file, the texts in this folder of the licences that cover it.", "",
             "配布するファイル / Files", rule]
    for shipped in sorted(SHIPPED, key=str.lower):
        lines.append(shipped.replace("/", "\\"))
        lines += [f"    {ENTRIES[e][0]}" for e in entries_of(shipped)]
    lines += ["", "ライセンス文書 / Licence texts", rule]
    for e in sorted(used_entries(), key=lambda e: ENTRIES[e][0].lower()):
        lines += [ENTRIES[e][0], f"    {entry_title(e, attributions)}"]
    lines += ["", "ソースコード / Source code", rule,
              f"Qt: Debian の qt6-base ソースパッケージ {qt_version} (Debian's source package, with",
              "Debian's patches), from which the Qt files above were built:"]
    lines += [f"    {name}" for name in qt_files]
    lines += ["  リリースではインストーラーの横にあります (in a release, beside the installer);",
              f"  Debian: apt-get source qt6-base={qt_version}",
              f"  https://snapshot.debian.org/package/qt6-base/{qt_version.replace('+', '%2B')}/", "",
              f"バイオリズム: biorhythm-{version}.tar.gz",
              "  リリースではインストーラーの横にあります (in a release, beside the installer).", "",
              "GCC と MinGW-w64 の実行時ライブラリ / GCC's and MinGW-w64's run-time libraries:",
              "  Debian's source packages (apt-get source <package>=<version>)"]
    for e in TOOLCHAIN:
        source, built_using = debian_source(ENTRIES[e][1][1])
        lines.append(f"    {source}" + (f", built from {built_using}" if built_using else ""))
    lines.append("")
    return "\n".join(lines)


def write_text(path, text, bom=False):
    """CRLF line ends, so that every Notepad shows the lines."""
    data = text.replace("\r\n", "\n").replace("\n", "\r\n").encode("utf-8")
    with open(path, "wb") as out:
        out.write((b"\xef\xbb\xbf" if bom else b"") + data)


def collect(args):
    attributions, files, qt_version, qt_files = read_source_package(args.source_package)
    os.makedirs(args.out, exist_ok=True)
    for old in os.listdir(args.out):
        os.remove(os.path.join(args.out, old))
    for e in used_entries():
        write_text(os.path.join(args.out, ENTRIES[e][0]), entry_text(e, args.project_root, attributions, files))
    write_text(os.path.join(args.out, INDEX), index_text(args.version, attributions, qt_version, qt_files), bom=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    c = sub.add_parser("collect")
    c.add_argument("out")
    c.add_argument("--source-package", required=True)
    c.add_argument("--project-root", required=True)
    c.add_argument("--version", required=True)
    args = parser.parse_args()
    collect(args)


if __name__ == "__main__":
    main()
