#!/usr/bin/env python3
"""Writes a release's notes, in Japanese and in English, from the latest
entry of the changelog.

    tools/release_notes.py CHANGELOG OUT_DIR

An entry's items are written in both languages: an item in English starts
with "  * ", one in Japanese with "  ・", and either may go on over lines
indented by four spaces. OUT_DIR gets RELEASE-NOTES.en.md and
RELEASE-NOTES.ja.md.
"""
import email.utils
import re
import sys

HEADINGS = {
    "en": "Biorhythm {version} ({date})",
    "ja": "バイオリズム {version}（{date}）",
}
CHECKING = {
    "en": "How to check the downloaded files and install them: the README, "
          "sections \"入手と確認\" and \"インストール\" (in Japanese), and docs/release.md.",
    "ja": "ダウンロードしたファイルの確かめかたとインストールのしかたは、"
          "README の「入手と確認」と「インストール」の節にあります。",
}
MARKERS = {"  * ": "en", "  ・": "ja"}


def latest_entry(path):
    """(version, ISO date, {language: [item text]}) of the first entry."""
    with open(path, encoding="utf-8") as changelog:
        lines = changelog.read().splitlines()
    header = re.match(r"biorhythm \(([0-9.]+)\) ", lines[0] if lines else "")
    if not header:
        sys.exit(f"{path}: the first line is not an entry's header")
    items = {"en": [], "ja": []}
    language = None
    for line in lines[1:]:
        if line.startswith(" -- "):
            date = email.utils.parsedate_to_datetime(line.split("  ", 1)[1]).date().isoformat()
            missing = [name for name, texts in items.items() if not texts]
            if missing:
                sys.exit(f"{path}: the entry of {header.group(1)} has no item in {', '.join(missing)}")
            return header.group(1), date, items
        marker = next((m for m in MARKERS if line.startswith(m)), None)
        if marker:
            language = MARKERS[marker]
            items[language].append(line[len(marker):].strip())
        elif line.startswith("    ") and language:
            joiner = "" if language == "ja" else " "
            items[language][-1] += joiner + line.strip()
        elif line.strip():
            sys.exit(f"{path}: a line that is neither an item nor its continuation: {line!r}")
    sys.exit(f"{path}: the entry of {header.group(1)} has no trailer line")


def main():
    changelog, out = sys.argv[1], sys.argv[2]
    version, date, items = latest_entry(changelog)
    for language, texts in items.items():
        body = [f"# {HEADINGS[language].format(version=version, date=date)}", ""]
        body += [f"- {text}" for text in texts]
        body += ["", CHECKING[language], ""]
        with open(f"{out}/RELEASE-NOTES.{language}.md", "w", encoding="utf-8") as notes:
            notes.write("\n".join(body))


if __name__ == "__main__":
    main()
