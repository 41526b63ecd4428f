#!/usr/bin/env python3
"""The papers test: COPYRIGHT names every component of every shipped binary with its licence.

For each build tree given, the shipped binaries are read from papers/shipped.tsv (written by
cmake/GlintaryInstall.cmake) and their components derived from what the build really put in them:
  - the shared libraries they load (ELF NEEDED entries; PE imports other than Windows' own DLLs),
  - the static archives and start-up objects the linker took in (the binary's linker map),
  - the sources compiled into them and every header those sources included (ninja's build graph
    and its recorded header dependencies),
each file mapped to the Debian source package it comes from: dpkg for the system's files, the
folder under <build>/debian-sources/ for the libraries the Windows build compiles from Debian's
source packages. Files of Glintary's own tree are Glintary's.

The test fails when a component is missing from KNOWN_COMPONENTS below (its licences not read yet
from Debian's copyright file), when a licence written there is not one Debian's copyright file of
that package names, when a GPL licence (without a runtime exception) would be in a binary of the
default build, or when COPYRIGHT has no entry for the component that names its Debian package
("[package]"), each of its licences and each binary it is in.

Usage: check_papers.py COPYRIGHT BUILD_DIR [BUILD_DIR...]
"""
import os
import re
import subprocess
import sys

# Debian source package -> the licences of the parts Glintary's binaries use, as the package's
# copyright file (/usr/share/doc/<binary package>/copyright, or debian/copyright of the source
# package) gives them for those files.
KNOWN_COMPONENTS = {
    # The system's C and C++ runtimes and compiler support (Linux).
    "glibc": ["LGPL-2.1+"],
    "gcc-12": ["GPL-3+ with GCC Runtime Library Exception 3.1"],
    "linux": ["GPL-2 with Linux-syscall-note"],  # the note: in each user-space header's SPDX line
    # The mingw-w64 toolchain's runtime, linked statically into every Windows binary.
    "gcc-mingw-w64": ["GPL-3+ with GCC Runtime Library Exception 3.1"],
    "mingw-w64": ["ZPL-2.1", "public-domain", "Expat"],
    # Libraries.
    "libglvnd": ["MIT"],
    "libglu": ["SGI-2"],
    "glew": ["BSD-3-clause", "Expat"],
    "cli11": ["BSD-3-clause"],
    "nlohmann-json3": ["Expat"],
    "libstb": ["Expat"],
    "imgui": ["Expat"],
    "glfw3": ["Zlib"],
    "rtmidi": ["other-mit"],
    "liblo": ["LGPL-2.1+"],
    "jackd2": ["LGPL-2.1+"],
    "kissfft": ["BSD-3-clause"],
}

# Licences that let code be linked into a binary under any licence of its own, though GPL in name.
RUNTIME_EXCEPTIONS = ("with GCC Runtime Library Exception", "with Linux-syscall-note")

# Windows' own DLLs that the binaries import: part of the system they run on, not shipped. Another
# import fails the test until it is found to be Windows' own (or a shipped component) and listed.
WINDOWS_DLLS = {"KERNEL32.DLL", "USER32.DLL", "GDI32.DLL", "SHELL32.DLL", "OPENGL32.DLL", "MSVCRT.DLL",
                "WINMM.DLL", "WS2_32.DLL", "IPHLPAPI.DLL"}

LIBRARY_DIRS = ["/lib/x86_64-linux-gnu", "/usr/lib/x86_64-linux-gnu", "/lib64", "/usr/lib"]


def run(*command, cwd=None):
    return subprocess.run(command, cwd=cwd, check=True, capture_output=True, text=True).stdout


class Tree:
    """One build tree: its shipped binaries and where each file of theirs comes from."""

    def __init__(self, build, source_root):
        self.build = os.path.realpath(build)
        self.source_root = source_root
        self.binaries = []
        with open(os.path.join(self.build, "papers", "shipped.tsv")) as manifest:
            for line in manifest:
                if line.strip():
                    binary, link_map = line.rstrip("\n").split("\t")
                    self.binaries.append((binary, link_map))
        self.windows = all(b.lower().endswith((".exe", ".dll")) for b, _ in self.binaries)

    def system_path(self, path):
        """The system file a build-tree file stands for: the Windows build compiles the header-only
        libraries from a copy of /usr/include/<library> in <build>/header-only-include
        (cmake/GlintaryDeps.cmake), so that no other system header comes with them."""
        real = os.path.realpath(os.path.join(self.build, path))
        copies = os.path.join(self.build, "header-only-include") + os.sep
        if real.startswith(copies):
            return os.path.join("/usr/include", real[len(copies):])
        return real

    def own_or_debian_source(self, path):
        """'glintary' for our own files, the package for Debian sources unpacked here, else None."""
        real = self.system_path(path)
        sources = os.path.join(self.build, "debian-sources") + os.sep
        if real.startswith(sources):
            return real[len(sources):].split(os.sep)[0]
        if real.startswith(self.build + os.sep) or real.startswith(self.source_root + os.sep):
            return "glintary"
        return None

    def edge_inputs(self, target):
        """The explicit and implicit inputs of the edge that builds `target`: what it is made of.
        Order-only inputs are left out: they are built first (the tool that renders the plugin's
        thumbnail, say) but are no part of the target."""
        inputs, reading = [], False
        for line in run("ninja", "-C", self.build, "-t", "query", target).splitlines():
            stripped = line.strip()
            if stripped.startswith("input:"):
                reading = True
            elif stripped.startswith("outputs:"):
                break
            elif reading and not stripped.startswith("||"):
                inputs.append(stripped.lstrip("| ").strip())
        return inputs

    def compiled_files(self, binary):
        """Every source and header compiled into the binary: the objects its link takes, those of
        the static libraries of this build it links, and the header deps of each object."""
        objects, files, seen = [], [], set()
        pending = [os.path.relpath(binary, self.build)]
        while pending:
            target = pending.pop()
            for item in self.edge_inputs(target):
                if item in seen:
                    continue
                seen.add(item)
                if item.endswith((".o", ".obj")):
                    objects.append(item)
                elif item.endswith(".a") and not os.path.isabs(item):
                    pending.append(item)  # a library of this build: its own objects
                elif not item.endswith((".a", ".so", ".dll", ".def", ".res")):
                    files.append(item)
        for chunk in range(0, len(objects), 200):
            deps = run("ninja", "-C", self.build, "-t", "deps", *objects[chunk:chunk + 200])
            files += [line.strip() for line in deps.splitlines() if line.startswith("    ")]
        return set(files)

    def linked_files(self, link_map):
        """The archives the linker took members from and the objects it loaded, from its map."""
        files = set()
        in_archives = False
        for line in open(link_map, errors="replace"):
            if line.startswith("Archive member included"):
                in_archives = True
                continue
            if in_archives:
                if line.startswith(("Discarded input sections", "Memory Configuration", "Allocating common")):
                    in_archives = False
                else:
                    match = re.match(r"^(/\S+?\.a)\(", line)
                    if match:
                        files.add(match.group(1))
            match = re.match(r"^LOAD (/\S+\.o(bj)?)$", line.strip())
            if match:
                files.add(match.group(1))
        return files

    def shared_libraries(self, binary):
        """The shared libraries the binary loads: a path for a system library, a shipped binary's
        path for one of ours (liblo's DLL), nothing for Windows' own DLLs."""
        if self.windows:
            dumped = run("x86_64-w64-mingw32-objdump", "-p", binary)
            names = re.findall(r"^\tDLL Name: (\S+)", dumped, re.M)
            shipped = {os.path.basename(b).upper(): b for b, _ in self.binaries}
            out = []
            for name in names:
                if name.upper() in shipped:
                    out.append(shipped[name.upper()])
                elif name.upper() not in WINDOWS_DLLS:
                    raise SystemExit(f"{binary} imports {name}, neither Windows' own DLL nor a shipped one")
            return out
        dynamic = run("readelf", "-d", binary)
        out = []
        for name in re.findall(r"\(NEEDED\)\s+Shared library: \[(.+?)\]", dynamic):
            found = next((os.path.join(d, name) for d in LIBRARY_DIRS if os.path.exists(os.path.join(d, name))), None)
            if not found:
                raise SystemExit(f"{binary} needs {name}, found in none of {LIBRARY_DIRS}")
            out.append(found)
        return out


def debian_packages(paths):
    """path -> (binary package, source package) for files dpkg installed."""
    candidates = {}
    for path in paths:
        real = os.path.realpath(path)
        forms = [path, real, os.path.normpath(path)]
        for form in list(forms):
            if form.startswith("/usr/lib/") or form.startswith("/usr/bin/"):
                forms.append(form[len("/usr"):])  # merged /usr: dpkg may know the /lib name
            elif form.startswith("/lib/"):
                forms.append("/usr" + form)
        candidates[path] = list(dict.fromkeys(forms))
    every_form = sorted({f for forms in candidates.values() for f in forms})
    owner = {}
    found = subprocess.run(["dpkg", "-S", *every_form], capture_output=True, text=True).stdout
    for line in found.splitlines():
        packages, _, file = line.partition(": ")
        owner[file] = packages.split(",")[0].strip().split(":")[0]
    binary_of = {}
    for path, forms in candidates.items():
        package = next((owner[f] for f in forms if f in owner), None)
        if package is None:
            raise SystemExit(f"{path}: no Debian package holds it")
        binary_of[path] = package
    sources = {}
    names = sorted(set(binary_of.values()))
    listed = run("dpkg-query", "-W", "-f=${Package} ${source:Package}\n", *names)
    for line in listed.splitlines():
        package, source = line.split()
        sources[package] = source
    return {path: (package, sources[package]) for path, package in binary_of.items()}


def copyright_licences(text):
    """The licence names a Debian copyright file gives: its License: fields, split at 'or'/'and'."""
    names = set()
    for field in re.findall(r"^License:[ \t]*(.+)$", text, re.M):
        names.add(field.strip())
        for part in re.split(r"\s+(?:or|and|OR|AND)\s+|,\s*", field.strip()):
            names.add(part.strip().strip("()"))
    return {n.lower() for n in names if n}


# How an older, free-form copyright file words a licence.
FREE_FORM_WORDS = {
    "LGPL-2.1+": r"Lesser General Public\s+License.*?version 2\.1.*?(or|any) later",
    "GPL-3+ with GCC Runtime Library Exception 3.1": r"GCC RUNTIME LIBRARY EXCEPTION",
    "public-domain": r"public[- ]domain",
}


def licence_known_to_debian(licence, copyright_text, files):
    """Whether Debian's copyright file names the licence: as a License: field of a machine-readable
    file, or in the words of an older free-form one. An exception that the copyright file leaves
    out (the kernel headers' Linux-syscall-note) must be in the SPDX line of every file used that
    has one."""
    names = copyright_licences(copyright_text)
    if licence.lower() in names:
        return True
    pattern = FREE_FORM_WORDS.get(licence)
    if pattern:
        return bool(re.search(pattern, copyright_text, re.S | re.I))
    base, _, exception = licence.partition(" with ")
    if not exception or base.lower() not in names:
        return False
    carrying = 0
    for path in files:
        with open(path, errors="replace") as f:
            head = f.read(400)
        if "SPDX-License-Identifier" in head:  # a one-line file that includes another has none
            if exception not in head:
                return False
            carrying += 1
    return carrying > 0


def copyright_entries(copyright_path):
    """COPYRIGHT's component entries: the paragraphs of its header Comment that name a Debian
    source package as [package], whitespace folded."""
    text = open(copyright_path).read()
    header = text.split("\n\n")[0]
    paragraphs = re.split(r"\n \.\n", header)
    entries = {}
    for paragraph in paragraphs:
        folded = " ".join(paragraph.split())
        for package in re.findall(r"\[([a-z0-9][a-z0-9+.-]+)\]", folded):
            entries.setdefault(package, []).append(folded)
    standalone = set(re.findall(r"^License: (\S.*)$", text, re.M))
    return entries, standalone


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    copyright_path = sys.argv[1]
    source_root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.realpath(__file__))))
    # component -> {binary file name}, and where its copyright file is
    found = {}
    found_files = {}  # component -> the system files of it that were used
    copyright_files = {}
    for build in sys.argv[2:]:
        tree = Tree(build, source_root)
        for binary, link_map in tree.binaries:
            name = os.path.basename(binary)
            system_files = set()
            for path in tree.compiled_files(binary) | tree.linked_files(link_map):
                package = tree.own_or_debian_source(path)
                if package == "glintary":
                    continue
                if package:
                    found.setdefault(package, set()).add(name)
                    copyright_files[package] = os.path.join(tree.build, "debian-sources", package, "source",
                                                            "debian", "copyright")
                else:
                    system_files.add(tree.system_path(path))
            shipped_paths = {b for b, _ in tree.binaries}
            for library in tree.shared_libraries(binary):
                if library not in shipped_paths:
                    system_files.add(library)
            for path, (package, source) in debian_packages(system_files).items():
                found.setdefault(source, set()).add(name)
                found_files.setdefault(source, set()).add(path)
                copyright_files.setdefault(source, f"/usr/share/doc/{package}/copyright")

    entries, standalone = copyright_entries(copyright_path)
    common = set(os.listdir("/usr/share/common-licenses"))
    failures = []
    for component in sorted(found):
        binaries = sorted(found[component])
        where = ", ".join(binaries)
        licences = KNOWN_COMPONENTS.get(component)
        if licences is None:
            failures.append(f"{component} (in {where}): not in KNOWN_COMPONENTS; read its licences in "
                            f"{copyright_files[component]} and name it in COPYRIGHT")
            continue
        debian_text = open(copyright_files[component], errors="replace").read()
        for licence in licences:
            if not licence_known_to_debian(licence, debian_text, found_files.get(component, ())):
                failures.append(f"{component}: {copyright_files[component]} names no licence '{licence}'")
            if re.match(r"^A?GPL", licence) and not any(e in licence for e in RUNTIME_EXCEPTIONS):
                failures.append(f"{component} (in {where}) is {licence}: GPL code belongs only in a named "
                                f"optional build")
        texts = entries.get(component)
        if not texts:
            failures.append(f"COPYRIGHT has no entry naming [{component}] (in {where}; {' and '.join(licences)})")
            continue
        entry = " ".join(texts)
        for licence in licences:
            if licence not in entry:
                failures.append(f"COPYRIGHT's entry for [{component}] does not give its licence {licence}")
            base = licence.split(" with ")[0].rstrip("+")
            if licence not in standalone and base not in common and not any(
                    s.startswith(base) for s in standalone) and licence != "public-domain":
                failures.append(f"COPYRIGHT holds no text of {licence} (a License: paragraph)")
        for binary in binaries:
            if not re.search(r"(?<![\w.-])" + re.escape(binary) + r"(?![\w-])", entry):
                failures.append(f"COPYRIGHT's entry for [{component}] does not say it is in {binary}")

    for component in sorted(found):
        print(f"{component}: {', '.join(sorted(found[component]))}")
    if failures:
        print("\n".join(["", "COPYRIGHT does not hold:"] + failures), file=sys.stderr)
        return 1
    print(f"COPYRIGHT names every component of {len({b for c in found.values() for b in c})} binaries")
    return 0


if __name__ == "__main__":
    sys.exit(main())
