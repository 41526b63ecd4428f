#!/usr/bin/env python3
"""Writes the man pages from the manual, so that the two never tell different stories.

glintary.1 is docs/manual/glintary.md followed by the page of each command; glintary-live.1 is
docs/manual/live.md. Each page names itself in a comment line, `<!-- man: NAME - summary -->`.
The Markdown the manual uses is small: headings, paragraphs, lists, fenced code, tables, links
and inline code. Headings become sections, code becomes bold, links their text; pictures and the
manual's navigation line are left out.

Usage: scripts/make-man.py            writes packaging/glintary.1 and packaging/glintary-live.1
       scripts/make-man.py --check    exits 1, naming the page, when a written page differs
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
MANUAL = ROOT / "docs" / "manual"
PAGES = {
    "glintary.1": ["glintary.md", "info.md", "render.md", "gallery.md", "validate.md"],
    "glintary-live.1": ["live.md"],
}
SEE_ALSO = {"glintary.1": ["glintary-live", "ffmpeg"], "glintary-live.1": ["glintary", "jackd"]}

MONTHS = "January February March April May June July August September October November December".split()


def version():
    text = (ROOT / "CMakeLists.txt").read_text()
    return re.search(r"project\(Glintary VERSION ([0-9.]+)", text).group(1)


def release_month():
    """The month of the newest release in NEWS.md: a page's date moves only with a release."""
    for line in (ROOT / "NEWS.md").read_text().splitlines():
        m = re.match(r"## \S+ \((\d{4})-(\d{2})-\d{2}\)$", line)
        if m:
            return f"{MONTHS[int(m.group(2)) - 1]} {m.group(1)}"
    raise SystemExit("make-man.py: NEWS.md has no dated release heading")


def escape(text):
    """Plain text as groff reads it: backslashes, hyphens as minus signs, and characters
    beyond ASCII by their Unicode number."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "".join(c if ord(c) < 128 else f"\\[u{ord(c):04X}]" for c in text)


def inline(text):
    """One line of Markdown, inline code and emphasis included, as groff text."""
    text = re.sub(r"!\[[^\]]*\]\([^)]*\)", "", text)
    text = re.sub(r"\[([^\]]+)\]\([^)]*\)", r"\1", text)
    out = []
    for i, piece in enumerate(re.split(r"`([^`]*)`", text)):
        if i % 2:
            out.append("\\fB" + escape(piece) + "\\fR")
            continue
        piece = escape(piece)
        piece = re.sub(r"\*\*([^*]+)\*\*", r"\\fB\1\\fR", piece)
        piece = re.sub(r"(?<![\w*])\*([^*\s][^*]*)\*(?![\w*])", r"\\fI\1\\fR", piece)
        out.append(piece)
    return "".join(out)


def guard(line):
    """A line that starts with a dot or an apostrophe would be a request: a zero-width escape first."""
    return "\\&" + line if line[:1] in (".", "'") else line


def cells(row):
    return [c.strip() for c in row.strip().strip("|").split("|")]


def convert(lines, depth_offset):
    """Markdown lines to groff lines. A heading of level n becomes a section (.SH) when
    n + depth_offset is 1, a subsection (.SS) when 2, and a bold paragraph below that."""
    out, paragraph = [], []

    def flush():
        if paragraph:
            out.append(".PP")
            out.append(guard(inline(" ".join(paragraph))))
            paragraph.clear()

    i = 0
    while i < len(lines):
        line = lines[i]
        stripped = line.strip()
        if stripped.startswith("```"):
            flush()
            indent = len(line) - len(line.lstrip())
            i += 1
            out.append(".PP")
            out.append(".nf")
            while i < len(lines) and not lines[i].strip().startswith("```"):
                out.append(guard(escape(lines[i][indent:])))
                i += 1
            out.append(".fi")
        elif stripped.startswith("<!--") or stripped.startswith("[The manual]") or stripped.startswith("!["):
            flush()
        elif re.match(r"#+ ", stripped):
            flush()
            hashes, title = stripped.split(" ", 1)
            level = len(hashes) + depth_offset
            title = inline(title)
            if level <= 1:
                out.append(".SH " + '"' + title.upper().replace('"', "") + '"')
            elif level == 2:
                out.append(".SS " + '"' + title.replace('"', "") + '"')
            else:
                out.append(".PP")
                out.append("\\fB" + title + "\\fR")
        elif stripped.startswith("|"):
            flush()
            rows = []
            while i < len(lines) and lines[i].strip().startswith("|"):
                rows.append(cells(lines[i]))
                i += 1
            i -= 1
            body = [r for r in rows[1:] if not all(re.fullmatch(r":?-+:?", c) for c in r)]
            for row in body:
                out.append(".TP")
                out.append(guard(inline(row[0])))
                out.append(guard(inline(" \u2014 ".join(c for c in row[1:] if c))))
        elif re.match(r"(- |\d+\. )", stripped):
            flush()
            marker, text = stripped.split(" ", 1)
            item = [text]
            while i + 1 < len(lines) and lines[i + 1].startswith("  ") and not lines[i + 1].strip().startswith("```"):
                item.append(lines[i + 1].strip())
                i += 1
            out.append(".IP " + ("\\(bu 2" if marker == "-" else marker + " 4"))
            out.append(guard(inline(" ".join(item))))
        elif not stripped:
            flush()
        else:
            paragraph.append(stripped)
        i += 1
    flush()
    return out


def man_name(text, page):
    m = re.search(r"<!-- man: (\S+) - (.+?) -->", text)
    if not m:
        raise SystemExit(f"make-man.py: docs/manual/{page} has no '<!-- man: NAME - summary -->' line")
    return m.group(1), m.group(2)


def render(target):
    first = (MANUAL / PAGES[target][0]).read_text()
    name, summary = man_name(first, PAGES[target][0])
    lines = [
        f'.\\" Made by scripts/make-man.py from docs/manual/; edit the manual, not this file.',
        f'.TH {escape(name.upper())} 1 "{release_month()}" "glintary {version()}" "User Commands"',
        ".SH NAME",
        f"{escape(name)} \\- {escape(summary)}",
    ]
    for index, page in enumerate(PAGES[target]):
        text = (MANUAL / page).read_text().splitlines()
        if index == 0:
            # The first page's own title is the NAME above; its sections are the man page's.
            text = [l for l in text if not re.match(r"# ", l)]
            lines += convert(text, -1)
        else:
            lines += convert(text, 0)
    lines.append(".SH SEE ALSO")
    refs = SEE_ALSO[target]
    lines += [f".BR {escape(r)} (1)" + ("," if k + 1 < len(refs) else "") for k, r in enumerate(refs)]
    return "\n".join(lines) + "\n"


def main():
    check = sys.argv[1:] == ["--check"]
    stale = []
    for target in PAGES:
        path = ROOT / "packaging" / target
        text = render(target)
        if check:
            if not path.exists() or path.read_text() != text:
                stale.append(target)
        else:
            path.write_text(text)
    if stale:
        print("make-man.py: " + ", ".join("packaging/" + s for s in stale) +
              " differ from the manual; run scripts/make-man.py", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
