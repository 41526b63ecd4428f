#!/usr/bin/env python3
"""Checks of the documents as a reader meets them.

  links ROOT     every relative link and picture in the tracked Markdown files leads to a file
                 that exists, and a link to a heading (#anchor) to a heading that exists there
  headings ROOT  every heading the README had before the manual took its text over is a heading
                 of the manual (the README is the manual's first page), so nothing it said was
                 dropped on the way
"""
import pathlib
import re
import subprocess
import sys

# The headings of the README as it was before the manual (815 lines), in its order.
OLD_README_HEADINGS = [
    "Glintary",
    "Download and install",
    "Using the plugin in a host",
    "Windows",
    "The `glintary` tool",
    "Seeing it live: `glintary live`",
    "Playing a show",
    "Clips, contact sheets and presets",
    "A clip",
    "A contact sheet",
    "Presets",
    "Throughput",
    "Checking any FFGL 2 plugin: `glintary validate`",
    "Building and testing by hand",
    "Making a release",
    "Fuzzing, soak and hostile values",
    "Benchmarks",
    "Layout",
    "Licence",
]


def markdown_files(root):
    listed = subprocess.run(["git", "-C", str(root), "ls-files", "--cached", "--others", "--exclude-standard",
                             "*.md"], capture_output=True, text=True)
    if listed.returncode == 0 and listed.stdout.strip():
        return [root / name for name in listed.stdout.split()]
    return [p for p in root.rglob("*.md") if "build" not in p.relative_to(root).parts[0]]


def without_code(text):
    """The text with fenced blocks and inline code blanked, so that code is never read as a link."""
    text = re.sub(r"```.*?```", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    return re.sub(r"`[^`\n]*`", "``", text)


def headings(text):
    return [m.group(1).strip() for m in re.finditer(r"^#+ +(.+)$", re.sub(r"```.*?```", "", text, flags=re.S), re.M)]


def anchor(heading):
    """The anchor a Markdown renderer gives a heading: lower case, punctuation dropped, blanks as '-'."""
    text = heading.strip().lower()
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def check_links(root):
    problems = []
    for path in markdown_files(root):
        text = without_code(path.read_text(encoding="utf-8"))
        for line_number, line in enumerate(text.splitlines(), 1):
            for target in re.findall(r"!?\[[^\]]*\]\(([^)\s]+)\)", line):
                if re.match(r"[a-z]+:", target):  # http:, https:, mailto:
                    continue
                file_part, _, fragment = target.partition("#")
                dest = (path.parent / file_part).resolve() if file_part else path
                where = f"{path.relative_to(root)}:{line_number}: {target}"
                if not dest.exists():
                    problems.append(where + " leads to no file")
                elif fragment and dest.suffix == ".md":
                    anchors = {anchor(h) for h in headings(dest.read_text(encoding="utf-8"))}
                    if fragment not in anchors:
                        problems.append(where + " names no heading of " + str(dest.relative_to(root)))
    return problems


def check_headings(root):
    manual = [root / "README.md"] + sorted((root / "docs" / "manual").glob("*.md"))
    found = set()
    for page in manual:
        found.update(headings(page.read_text(encoding="utf-8")))
    return [f'the heading "{h}" is in no page of the manual' for h in OLD_README_HEADINGS if h not in found]


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("links", "headings"):
        print(__doc__, file=sys.stderr)
        return 2
    root = pathlib.Path(sys.argv[2]).resolve()
    problems = check_links(root) if sys.argv[1] == "links" else check_headings(root)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
