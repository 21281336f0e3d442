#!/usr/bin/python3
"""Checks that a release ships the source of the Qt its Windows files hold:
the version that the Qt DLLs in the zip report in their version records is
the upstream version of the qt6-base source package in the release, and
every file that the .dsc names is there with the size and SHA-256 it gives.

    tools/check_qt_source.py DIST
"""
import glob
import hashlib
import os
import re
import sys
import zipfile

import pefile


def fail(message):
    sys.exit(f"FAIL [qt-source]: {message}")


def dll_versions(zip_path):
    """{DLL name: "major.minor.patch"} of the Qt DLLs in the zip."""
    versions = {}
    with zipfile.ZipFile(zip_path) as archive:
        for name in archive.namelist():
            base = os.path.basename(name)
            if re.fullmatch(r"Qt6\w+\.dll|q\w+\.dll", base):
                pe = pefile.PE(data=archive.read(name))
                fixed = pe.VS_FIXEDFILEINFO[0]
                versions[base] = f"{fixed.FileVersionMS >> 16}.{fixed.FileVersionMS & 0xFFFF}.{fixed.FileVersionLS >> 16}"
    return versions


def main():
    dist = sys.argv[1]
    dscs = glob.glob(os.path.join(dist, "qt6-base_*.dsc"))
    if len(dscs) != 1:
        fail(f"{dist} holds {len(dscs)} qt6-base .dsc files, expected one")
    with open(dscs[0], encoding="utf-8") as dsc:
        text = dsc.read()
    version = re.search(r"^Version: (\S+)$", text, re.M).group(1)
    upstream = re.sub(r"^\d+:", "", version).split("+")[0].split("-")[0]
    files = re.search(r"^Checksums-Sha256:\n((?: .*\n)+)", text, re.M).group(1).split("\n")
    for line in filter(None, files):
        digest, size, name = line.split()
        path = os.path.join(dist, name)
        if not os.path.isfile(path):
            fail(f"the .dsc names {name}, which the release does not hold")
        with open(path, "rb") as source:
            data = source.read()
        if len(data) != int(size) or hashlib.sha256(data).hexdigest() != digest:
            fail(f"{name} is not the file the .dsc names (size or SHA-256)")

    zips = glob.glob(os.path.join(dist, "biorhythm-*-win64.zip"))
    versions = dll_versions(zips[0])
    if "Qt6Core.dll" not in versions:
        fail(f"no Qt6Core.dll in {zips[0]}")
    wrong = {name: v for name, v in versions.items() if v != upstream}
    if wrong:
        fail(f"Qt DLLs whose version is not the source package's {upstream}: {wrong}")
    print(f"[qt-source] {len(versions)} Qt DLLs report {upstream}, the version of {os.path.basename(dscs[0])}, "
          f"whose files are all there")


if __name__ == "__main__":
    main()
