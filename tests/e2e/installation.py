"""What the Windows installer and the zip must leave on the disk and in the
registry, as checks on folders and on the uninstall key's values; wine.py
reads them from the Wine prefix."""
import filecmp
import os
import re
import sys
import zipfile

from desktop import require

# The licence table (packaging/windows/licenses.py) lists every file of the
# Windows program, its licences among them.
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "packaging", "windows"))
import licenses  # noqa: E402

# The files that ship, in the zip's folder and in the installed one.
SHIPPED = licenses.shipped_files()
UNINSTALL_KEY = r"HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Uninstall\io.github.biorhythm.biorhythm"
# The Start-menu entries: the program, and its licences.
START_MENU_ENTRIES = ["バイオリズム.lnk", "バイオリズム ライセンス.lnk"]
# The uninstall key's values as regedit writes them, but the version.
UNINSTALL_VALUES = {"DisplayName": '"バイオリズム"', "Publisher": '"The Biorhythm developers"',
                    "NoModify": "dword:00000001"}


def setup_version(setup):
    """The version a setup installs, as its file name gives it
    (biorhythm-VERSION-setup.exe)."""
    match = re.fullmatch(r"biorhythm-([0-9.]+)-setup\.exe", os.path.basename(setup))
    require(match, f"{setup} is not named biorhythm-VERSION-setup.exe")
    return match.group(1)


def start_menu_entries(folder):
    """The program's entries in a Start-menu folder."""
    return sorted(n for n in os.listdir(folder) if n.startswith("バイオリズム"))


def uninstall_entries(registry):
    """The keys of a regedit export that register an uninstaller named
    バイオリズム: {key: DisplayVersion}."""
    entries = {}
    for key, body in re.findall(r"^\[(HKEY_[^\]]*\\Uninstall\\[^\]]*)\]\n(.*?)(?=\n\n|\Z)", registry, re.M | re.S):
        values = dict(re.findall(r'^"([^"]+)"=(.*)$', body, re.M))
        if values.get("DisplayName") == '"バイオリズム"':
            entries[key] = values.get("DisplayVersion")
    return entries


def files_in(folder):
    """Every file under the folder, as sorted paths relative to it."""
    return sorted(os.path.relpath(os.path.join(d, n), folder) for d, _, names in os.walk(folder) for n in names)


def unpack(zip_path, into):
    """The zip unpacked (Python's zipfile, as Windows' Explorer would);
    returns the program's folder in it."""
    with zipfile.ZipFile(zip_path) as archive:
        archive.extractall(into)
    return os.path.join(into, os.path.basename(zip_path)[:-len("-win64.zip")])


def check_installed_files(portable, installed):
    """The zip holds exactly the shipped files; the installed folder the
    same files, byte for byte, and the uninstaller."""
    shipped = files_in(portable)
    require(shipped == SHIPPED, f"the zip holds {shipped}, expected {SHIPPED}")
    found = files_in(installed)
    require(found == sorted(SHIPPED + ["uninstall.exe"]), f"installed {found}: not the zip's files and the uninstaller")
    differ = [n for n in SHIPPED if not filecmp.cmp(os.path.join(portable, n), os.path.join(installed, n),
                                                    shallow=False)]
    require(not differ, f"installed files that differ from the zip's: {differ}")


def check_uninstall_key(values, installed, version):
    """The uninstall key's values: name, version, publisher, no modify, the
    icon and uninstaller in the installed folder, and the size as installed.
    Returns the size in KB."""
    require(values is not None, f"no uninstall key {UNINSTALL_KEY}")
    for name, value in dict(UNINSTALL_VALUES, DisplayVersion=f'"{version}"').items():
        require(values.get(name) == value, f"the uninstall key's {name} is {values.get(name)}, expected {value}: {values}")
    require(re.fullmatch(r'".*\\\\biorhythm\.exe,0"', values.get("DisplayIcon", "")), f"DisplayIcon {values.get('DisplayIcon')}")
    require(re.fullmatch(r'"\\".*\\\\uninstall\.exe\\""', values.get("UninstallString", "")),
            f"UninstallString {values.get('UninstallString')}")
    size_kb = int(values.get("EstimatedSize", "dword:0").split(":")[1], 16)
    on_disk = sum(os.path.getsize(os.path.join(installed, n)) for n in files_in(installed)) // 1024
    require(0.9 * on_disk < size_kb < 1.1 * on_disk, f"EstimatedSize {size_kb} KB, but {on_disk} KB are installed")
    return size_kb
