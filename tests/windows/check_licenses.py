"""Every file the Windows program ships has its licences with it.

    check_licenses.py STAGE ZIP QT_INCLUDE SOURCE_PACKAGE

STAGE is the program's folder as the installer takes it, ZIP the zip of the
same folder, QT_INCLUDE the include folder of the Qt it was built with (its
feature headers), SOURCE_PACKAGE the folder of Debian's qt6-base source
package. The table is packaging/windows/licenses.py. It fails on:
- a shipped file that the table gives no licence entry (a DLL added to the
  install without its licence), or a file of the table that is not shipped;
- a licences folder that is not exactly the index and the texts of the
  entries the shipped files name, or a text that is empty or not the
  source's, or an index that leaves out a shipped file or one of its texts;
- a zip that does not hold the very files of the folder;
- third-party code of Qt that the table does not place: an Id of Qt's
  attribution files that is neither shipped nor said not to be, a
  component shipped although the feature that compiles it in is off in the
  Qt that was built, or said not to ship although it is on.
"""
import glob
import os
import re
import sys
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "packaging", "windows"))
import licenses  # noqa: E402

stage, zip_path, qt_include, source_package = sys.argv[1:5]
failures = []


def fail(message):
    failures.append(message)
    print(f"FAIL: {message}")


# The shipped files and the table.
staged = sorted(os.path.relpath(os.path.join(d, n), stage).replace(os.sep, "/")
                for d, _, names in os.walk(stage) for n in names)
folder = licenses.FOLDER + "/"
for name in staged:
    if not name.startswith(folder) and not licenses.SHIPPED.get(name):
        fail(f"{name}: shipped without a licence entry (add it to SHIPPED in packaging/windows/licenses.py)")
for name in licenses.SHIPPED:
    if name not in staged:
        fail(f"{name}: in the licence table but not shipped")
for name, entries in licenses.SHIPPED.items():
    unknown = [e for e in entries if e not in licenses.ENTRIES]
    if unknown:
        fail(f"{name}: licence entries {unknown} are not in ENTRIES")

# The licences folder: the index and one text per entry used, no more.
texts = [n for n in staged if n.startswith(folder)]
for name in sorted(set(licenses.licence_files()) - set(texts)):
    fail(f"{name}: missing from the licences folder")
for name in sorted(set(texts) - set(licenses.licence_files())):
    fail(f"{name}: in the licences folder, but no entry of the table has it")
attributions, files, qt_version, _ = licenses.read_source_package(source_package)
for e in licenses.used_entries():
    path = os.path.join(stage, licenses.FOLDER, licenses.ENTRIES[e][0])
    if not os.path.isfile(path):
        continue
    text = open(path, "rb").read().decode("utf-8", "replace").replace("\r\n", "\n")
    if len(text.strip()) < 100:
        fail(f"{path}: {len(text)} characters, not a licence text")
    kind, where = licenses.ENTRIES[e][1]
    if kind == "qt" and text != files[where].decode("utf-8"):
        fail(f"{path}: not Qt's {where}")
    if kind == "qt-attribution":
        for name in attributions[where].get("LicenseFiles") or [attributions[where].get("LicenseFile")]:
            if name and files[os.path.normpath(os.path.join(attributions[where]["folder"], name))].decode(
                    "utf-8", "replace") not in text:
                fail(f"{path}: lacks {name} of {where} in Qt's source")
    if kind == "debian" and text != open(f"/usr/share/doc/{where}/copyright", encoding="utf-8",
                                         errors="replace").read():
        fail(f"{path}: not Debian's /usr/share/doc/{where}/copyright")
index_path = os.path.join(stage, licenses.FOLDER, licenses.INDEX)
if os.path.isfile(index_path):
    index = open(index_path, encoding="utf-8-sig").read()
    listed = dict(re.findall(r"^(\S[^\r\n]*)\r?\n((?:    \S[^\r\n]*\r?\n)+)", index, re.M))
    for name, entries in licenses.SHIPPED.items():
        wanted = [licenses.ENTRIES[e][0] for e in licenses.entries_of(name)]
        got = listed.get(name.replace("/", "\\"), "").split()
        if got != wanted:
            fail(f"{index_path}: lists {name} with {got}, the table with {wanted}")
    if f"qt6-base={qt_version}" not in index:
        fail(f"{index_path}: does not name the source package qt6-base {qt_version}")

# The zip holds the same files, byte for byte.
with zipfile.ZipFile(zip_path) as z:
    top = os.path.basename(stage) + "/"
    zipped = sorted(n[len(top):] for n in z.namelist() if not n.endswith("/"))
    if zipped != staged:
        fail(f"{zip_path} holds {sorted(set(zipped) ^ set(staged))} where the folder differs")
    for name in set(zipped) & set(staged):
        if z.read(top + name) != open(os.path.join(stage, name), "rb").read():
            fail(f"{zip_path}: {name} differs from the folder's")

# Qt's third-party code, placed by the table and by the Qt that was built.
# (qconfig-bootstrapped.h is the configuration of Qt's own build tools.)
features, defined_in = {}, {}
for header in sorted(glob.glob(os.path.join(qt_include, "**", "*config*.h"), recursive=True)):
    if os.path.basename(header) == "qconfig-bootstrapped.h":
        continue
    for name, value in re.findall(r"^#define QT_FEATURE_(\w+) (-?1)$", open(header).read(), re.M):
        if features.get(name, value == "1") != (value == "1"):
            fail(f"Qt's feature {name} is {value} in {header}, not in {defined_in[name]}")
        features[name], defined_in[name] = value == "1", header
if len(features) < 100:
    fail(f"{qt_include}: only {len(features)} Qt features found in its *config*.h headers")
for a in sorted(a for a in attributions if a not in licenses.QT_THIRD_PARTY and not licenses.not_shipped(a)):
    fail(f"Qt's attribution Id {a} ({attributions[a]['folder']}): "
         "neither in QT_THIRD_PARTY nor in QT_NOT_SHIPPED of packaging/windows/licenses.py")
covered = set(licenses.QT_THIRD_PARTY) | {licenses.not_shipped(a) for a in attributions}
for a in sorted(set(licenses.QT_THIRD_PARTY) | set(licenses.QT_NOT_SHIPPED)):
    if a not in covered or (a in licenses.QT_THIRD_PARTY and a not in attributions):
        fail(f"{a}: in packaging/windows/licenses.py but matches none of Qt's attribution Ids")
for a, (_, expression) in licenses.QT_THIRD_PARTY.items():
    try:
        if expression and not licenses.features_hold(expression, features):
            fail(f"{a}: shipped, but the Qt that was built has not {expression!r}")
    except KeyError as error:
        fail(f"{a}: {error.args[0]}")
for a, (expression, reason) in licenses.QT_NOT_SHIPPED.items():
    try:
        if expression and licenses.features_hold(expression, features):
            fail(f"{a}: said not to ship ({reason}), but the Qt that was built has {expression!r} on")
    except KeyError as error:
        fail(f"{a}: {error.args[0]}")

if failures:
    sys.exit(f"{len(failures)} licence check(s) failed")
print(f"{len(staged)} shipped files, each with its licences; {len(texts)} files in {licenses.FOLDER}/; "
      f"{len(licenses.QT_THIRD_PARTY)} third-party components of Qt shipped, "
      f"{len(licenses.QT_NOT_SHIPPED)} not, against {len(features)} features of the Qt built")
