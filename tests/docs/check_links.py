#!/usr/bin/python3
"""Every link between the project's documents leads somewhere: each
relative link and picture in README.md and docs/*.md names a file that
exists, and each #anchor a heading of that file (as GitHub makes anchors
of headings). Links to the web are not followed.

    check_links.py SOURCE_DIR
"""
import functools
import os
import re
import sys

LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)\)")


def anchor(heading):
    """GitHub's anchor of a heading: lower case, punctuation dropped,
    spaces made hyphens."""
    text = re.sub(r"[`*_]", "", heading.strip().lower())
    text = "".join(c for c in text if c.isalnum() or c in " -")
    return text.replace(" ", "-")


def prose(path):
    """A document's text without its code blocks, whose lines are neither
    headings nor links."""
    with open(path, encoding="utf-8") as doc:
        return re.sub(r"```.*?```", "", doc.read(), flags=re.S)


@functools.lru_cache(maxsize=None)
def anchors(path):
    return {anchor(line.lstrip("#")) for line in prose(path).splitlines() if line.startswith("#")}


def main():
    root = os.path.abspath(sys.argv[1])
    docs = [os.path.join(root, "README.md")]
    docs += sorted(os.path.join(root, "docs", n) for n in os.listdir(os.path.join(root, "docs")) if n.endswith(".md"))
    broken = []
    checked = 0
    for doc in docs:
        for target in LINK.findall(prose(doc)):
            if re.match(r"[a-z]+:", target):
                continue
            checked += 1
            path, _, fragment = target.partition("#")
            full = os.path.normpath(os.path.join(os.path.dirname(doc), path)) if path else doc
            where = os.path.relpath(doc, root)
            if not os.path.exists(full):
                broken.append(f"{where}: {target}: no file {os.path.relpath(full, root)}")
            elif fragment and (not full.endswith(".md") or fragment not in anchors(full)):
                broken.append(f"{where}: {target}: no heading #{fragment} in {os.path.relpath(full, root)}")
    for line in broken:
        print("FAIL:", line)
    print(f"{checked} links in {len(docs)} documents, {len(broken)} broken")
    return 1 if broken or not checked else 0


if __name__ == "__main__":
    sys.exit(main())
