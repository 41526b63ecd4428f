#!/usr/bin/env bash
# Makes the release files in dist/ from a Linux and a Windows build:
#   glintary-<version>-windows-x64.zip          Ovrin_Glintary.dll, glintary.exe, glintary-live.exe
#                                               (when built) and liblo's DLL beside it with its
#                                               licence, liblo-COPYING.txt (when built), README.txt,
#                                               LICENSE, COPYRIGHT, presets/
#   glintary-<version>-linux-x86_64.tar.gz      the same for Linux
#   glintary_<version>_amd64.deb                the Debian package (layout: cmake/GlintaryInstall.cmake)
#   glintary-<version>-*-debug.{zip,tar.gz}     the debug information taken out of the binaries
#   glintary-<version>-source.tar.gz            Glintary's source at the commit (git archive)
#   <package>_<version>.dsc, .orig.tar.*,       Debian's source packages of the libraries compiled
#     .debian.tar.*                             into the Windows binaries, as the Windows build
#                                               kept them (scripts/build-windows.sh)
#   SHA256SUMS                                  of every other file in dist/
#   SHA256SUMS.asc                              its OpenPGP signature (GLINTARY_SIGNING_KEY below)
# Every archive also carries NEWS.md, from which the package's changelog is made.
# The version is the CMake project's; a version tag on the commit (v1.2.3 or 1.2.3) must be it, and
# the tree must be committed: the binaries name the commit (cmake/GlintaryCommit.cmake). Every
# timestamp is the commit's date (SOURCE_DATE_EPOCH when set), so two builds of one commit give the
# same bytes (scripts/test-release.sh checks that). The --dist folder is emptied first: it must be
# new, empty or an earlier release.
# Usage: scripts/release.sh [--linux-build DIR] [--windows-build DIR] [--dist DIR]
#   --linux-build / --windows-build   package these build trees (e.g. the test builds `build` and
#                                     `build-win`) instead of building the shipped targets in
#                                     build-release and build-release-win
# Settings (environment):
#   GLINTARY_MAINTAINER   the package's Maintainer and changelog signature, "Name <address>"
#   GLINTARY_HOMEPAGE     the package's Homepage
#   GLINTARY_SIGNING_KEY  the OpenPGP key (id, fingerprint or address in the user's gpg keyring,
#                         GNUPGHOME as gpg reads it) that signs SHA256SUMS into SHA256SUMS.asc;
#                         unset, the release is not signed
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
linux_build=
windows_build=
dist=$root/dist
while [ $# -gt 0 ]; do
  case $1 in
    --linux-build) linux_build=$2; shift 2 ;;
    --windows-build) windows_build=$2; shift 2 ;;
    --dist) dist=$2; shift 2 ;;
    *) echo "usage: $0 [--linux-build DIR] [--windows-build DIR] [--dist DIR]" >&2; exit 2 ;;
  esac
done

version=$(sed -n 's/^project(Glintary VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || { echo "no project version in CMakeLists.txt" >&2; exit 1; }
maintainer=${GLINTARY_MAINTAINER:-Ovrin Glintary team <glintary@ovrin-video.org>}
homepage=${GLINTARY_HOMEPAGE:-https://ovrin-video.org/glintary}

# What ships is one commit: no change beside it, and no version tag on it that says otherwise.
if [ -n "$(git -C "$root" status --porcelain)" ]; then
  git -C "$root" status --short >&2
  echo "the tree has changes that are not committed (above): commit them, or stash them, first" >&2
  exit 1
fi
for tag in $(git -C "$root" tag --points-at HEAD); do
  if [[ $tag =~ ^v?[0-9]+(\.[0-9]+)*$ ]] && [ "${tag#v}" != "$version" ]; then
    echo "the commit is tagged $tag, but CMakeLists.txt says version $version" >&2
    exit 1
  fi
done

# The release folder is emptied first, so it must hold nothing but release files: an empty or new
# folder, or an earlier release (files listed in its SHA256SUMS, or named as release files are,
# e.g. from a run that stopped), never whatever other folder --dist names by mistake.
if [ -e "$dist" ] || [ -L "$dist" ]; then
  [ -d "$dist" ] && [ ! -L "$dist" ] || { echo "--dist $dist is not a folder: not touched" >&2; exit 1; }
  listed=$(sed -n 's/^[0-9a-f]\{64\}  //p' "$dist/SHA256SUMS" 2>/dev/null || true)
  for entry in "$dist"/* "$dist"/.[!.]* "$dist"/..?*; do
    [ -e "$entry" ] || [ -L "$entry" ] || continue
    file=${entry##*/}
    if [ -L "$entry" ] || [ ! -f "$entry" ] ||
       { ! grep -qxF -- "$file" <<<"$listed" && [[ $file != glintary[-_]* && $file != SHA256SUMS* ]]; }; then
      echo "--dist $dist holds $file, which no release makes: not emptying it (name an empty or new folder)" >&2
      exit 1
    fi
  done
fi

export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct)}
# zip stores local time: one zone for everyone. Sorting and messages in one locale.
export TZ=UTC LC_ALL=C

"$root/scripts/install-deps.sh" zip dpkg-dev binutils-mingw-w64-x86-64

# The shipped targets: the tool, the plugin and the live window (a release always has all three).
shipped_targets=(glintary glintary_module glintary-live)

# The same configuration as the test builds of scripts/test.sh (release builds), so that a release
# build and a test build of one commit give the same binaries; GLINTARY_SHIPPED_ONLY only leaves
# the tests and benchmarks out of what is built.
if [ -z "$linux_build" ]; then
  linux_build=$root/build-release
  echo "== Linux build of the shipped targets ($linux_build)"
  "$root/scripts/build.sh" "$linux_build" -DGLINTARY_RELEASE=ON -DGLINTARY_SHIPPED_ONLY=ON
fi
if [ -z "$windows_build" ]; then
  windows_build=$root/build-release-win
  echo "== Windows build of the shipped targets ($windows_build)"
  # The DLL embeds the thumbnail the Linux build rendered: a cross build cannot run the tool.
  "$root/scripts/build-windows.sh" "$windows_build" -DGLINTARY_RELEASE=ON -DGLINTARY_SHIPPED_ONLY=ON \
    -DGLINTARY_THUMBNAIL_WORDS="$(cd "$linux_build" && pwd)/effect/glintary_thumbnail.inc"
fi
linux_build=$(cd "$linux_build" && pwd)
windows_build=$(cd "$windows_build" && pwd)
for tree in "$linux_build" "$windows_build"; do  # a developer build holds assertions and this disk's paths
  grep -qx 'GLINTARY_RELEASE:BOOL=ON' "$tree/CMakeCache.txt" ||
    { echo "$tree is not a release build: configure it with -DGLINTARY_RELEASE=ON" >&2; exit 1; }
done
for tree in "$linux_build" "$windows_build"; do  # up to date, when given
  cmake --build "$tree" -j "$(nproc)" --target "${shipped_targets[@]}" >/dev/null
done

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
rm -rf "$dist"
mkdir -p "$dist"

# split_debug <binutils prefix> <debug folder> <binary...>: the debug information of each binary
# goes into a file of <debug folder>: by build id for a Linux binary, .build-id/ab/cdef....debug,
# where debuggers look for it under a debug-file directory such as /usr/lib/debug; by name,
# <name>.debug, for a Windows one, which has no build id. The binary keeps its symbols for linking
# only and a link to that file (name and checksum), and loses the compilers' .comment notes.
split_debug() {
  local tools=$1 debug_dir=$2 binary
  shift 2
  mkdir -p "$debug_dir"
  for binary in "$@"; do
    local debug id
    id=$(readelf -n "$binary" 2>/dev/null | sed -n 's/^ *Build ID: *//p' || true)
    if [ -n "$id" ]; then
      debug="$debug_dir/.build-id/${id:0:2}/${id:2}.debug"
      mkdir -p "${debug%/*}"
    else
      debug="$debug_dir/$(basename "$binary").debug"
    fi
    "${tools}objcopy" --only-keep-debug "$binary" "$debug"
    "${tools}strip" --remove-section=.comment --strip-unneeded "$binary"
    "${tools}objcopy" --add-gnu-debuglink="$debug" "$binary"
  done
}

# fix_metadata <folder>: modes and times that do not depend on the umask or the clock.
# Programs (installed executable by CMake, whatever the umask) get 0755, every other file 0644.
fix_metadata() {
  local programs
  programs=$(find "$1" -type f -perm -u+x ! -name '*.so' ! -name '*.dll' ! -name '*.debug')
  find "$1" -type d -exec chmod 0755 {} +
  find "$1" -type f -exec chmod 0644 {} +
  [ -z "$programs" ] || xargs chmod 0755 <<<"$programs"
  find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

# make_tar <folder holding the entry> <entry> <archive.tar.gz>
make_tar() {
  tar -C "$1" --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$SOURCE_DATE_EPOCH" \
    --format=gnu -cf - "$2" | gzip -n -9 >"$3"
}

# make_zip <folder holding the entry> <entry> <archive.zip>: sorted, no directory entries, no
# owner or extra time fields.
make_zip() {
  (cd "$1" && find "$2" -type f | sort | zip -q -X -D -9 "$3" -@)
}

# The programs (installed executable) and plugins in a folder.
binaries_in() { find "$1" -type f \( -perm -u+x -o -name '*.so' -o -name '*.dll' \) | sort; }

# shlib_depends <binary...>: the Debian packages (with their least versions) holding the shared
# libraries the binaries link, as the .deb's Depends; dpkg-shlibdeps reads the package's name from
# a debian/control of its own.
shlib_depends() {
  local work depends
  work=$(mktemp -d "$stage/shlibs.XXXXXX")
  mkdir "$work/debian"
  printf 'Source: glintary\n\nPackage: glintary\nArchitecture: amd64\n' >"$work/debian/control"
  depends=$(cd "$work" && dpkg-shlibdeps -O "${@/#/-e}" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
  [ -n "$depends" ] || { echo "dpkg-shlibdeps found no dependency" >&2; exit 1; }
  echo "$depends"
}

echo "== Windows zip"
name=glintary-$version-windows-x64
cmake --install "$windows_build" --component archive --prefix "$stage/windows/$name" >/dev/null
# shellcheck disable=SC2046
split_debug x86_64-w64-mingw32- "$stage/windows-debug/$name-debug" $(binaries_in "$stage/windows/$name")
# The papers in Windows line ends, for the editors that show LF-only text as one line.
for paper in "$stage/windows/$name"/*.txt "$stage/windows/$name"/*.md "$stage/windows/$name"/LICENSE \
             "$stage/windows/$name"/COPYRIGHT; do
  [ ! -f "$paper" ] || sed -i 's/\r*$/\r/' "$paper"
done
fix_metadata "$stage/windows"
fix_metadata "$stage/windows-debug"
make_zip "$stage/windows" "$name" "$dist/$name.zip"
make_zip "$stage/windows-debug" "$name-debug" "$dist/$name-debug.zip"

echo "== Linux tar.gz"
name=glintary-$version-linux-x86_64
cmake --install "$linux_build" --component archive --prefix "$stage/linux/$name" >/dev/null
# The README names the packages the binaries need, as the .deb depends on them, without versions.
# shellcheck disable=SC2046
packages=$(shlib_depends $(binaries_in "$stage/linux/$name") | sed 's/ ([^)]*)//g')
awk -v packages="$packages" '/@PACKAGES@/ { n = split(packages, p, ", "); line = " ";
  for (i = 1; i <= n; i++) { if (length(line) + length(p[i]) > 93) { print line; line = " " }
                             line = line " " p[i] (i < n ? "," : "") }
  print line; next } { print }' "$stage/linux/$name/README.txt" >"$stage/readme" &&
  cat "$stage/readme" >"$stage/linux/$name/README.txt"
# shellcheck disable=SC2046
split_debug "" "$stage/linux-debug/$name-debug" $(binaries_in "$stage/linux/$name")
fix_metadata "$stage/linux"
fix_metadata "$stage/linux-debug"
make_tar "$stage/linux" "$name" "$dist/$name.tar.gz"
make_tar "$stage/linux-debug" "$name-debug" "$dist/$name-debug.tar.gz"

echo "== Debian package"
deb=$stage/deb
cmake --install "$linux_build" --component deb --prefix "$deb/usr" >/dev/null
# The same binaries as in the tar.gz: their debug files are that archive's.
# shellcheck disable=SC2046
split_debug "" "$stage/deb-debug" $(binaries_in "$deb/usr")
"$root/scripts/make-changelog.sh" "$root/NEWS.md" "$maintainer" >"$deb/usr/share/doc/glintary/changelog"
gzip -n -9 "$deb"/usr/share/man/man1/*.1 "$deb/usr/share/doc/glintary/changelog"
# Dependencies from the shared libraries the binaries link.
# shellcheck disable=SC2046
depends=$(shlib_depends $(binaries_in "$deb/usr"))
# Installed-Size in KiB as dpkg counts it: each file rounded up, each folder one.
installed_size=$(find "$deb/usr" \( -type f -printf '%s\n' \) -o \( -type d -printf '1024\n' \) |
  awk '{ kib += int(($1 + 1023) / 1024) } END { print kib }')
mkdir -p "$deb/DEBIAN"
cat >"$deb/DEBIAN/control" <<EOF
Package: glintary
Version: $version
Architecture: amd64
Maintainer: $maintainer
Homepage: $homepage
Installed-Size: $installed_size
Depends: $depends
Recommends: ffmpeg
Section: video
Priority: optional
Description: glittering-dots video effect plugin for FFGL 2 hosts, and its tools
 Glintary is a real-time video effect for VJ and video-mixing programs that
 load FFGL 2 plugins: it turns the picture into a grid of glittering,
 palette-coloured dots with sparkles, rim light, bloom, light rays and a halo.
 .
 The plugin is installed as /usr/lib/glintary/Ovrin_Glintary.so; copy or link
 it into the folder your host scans. The glintary tool shows any FFGL 2
 plugin's parameters, renders pictures and videos through it (videos with
 ffmpeg) and checks it the way hosts use it; glintary-live shows it in a
 window with its parameter panel. Example presets are in
 /usr/share/glintary/presets.
EOF
(cd "$deb" && find usr -type f | sort | xargs md5sum >DEBIAN/md5sums)
fix_metadata "$deb"
# dpkg-deb takes the archive members' times from SOURCE_DATE_EPOCH.
dpkg-deb --root-owner-group -Zxz --build "$deb" "$dist/glintary_${version}_amd64.deb" >/dev/null

echo "== Sources"
# Glintary's own, with the recipe of the Windows build (scripts/build-windows.sh and
# cmake/GlintaryDeps.cmake) in it; git archive takes the files' times from the commit.
git -C "$root" archive --format=tar --prefix="glintary-$version/" HEAD |
  gzip -n -9 >"$dist/glintary-$version-source.tar.gz"
# Debian's source packages the Windows binaries were compiled from, unchanged (liblo's LGPL asks
# for its source beside the DLL; the others are published the same way).
packages=$(find "$windows_build/debian-sources" -mindepth 2 -maxdepth 2 -name package -type d | sort)
[ -n "$packages" ] || { echo "$windows_build/debian-sources holds no source package" >&2; exit 1; }
for package in $packages; do
  cp "$package"/* "$dist"/
done

(cd "$dist" && find . -maxdepth 1 -type f ! -name SHA256SUMS -printf '%f\n' | sort | xargs sha256sum >SHA256SUMS)
# A detached signature of the checksums, by the publisher's key (never a key kept in the tree).
if [ -n "${GLINTARY_SIGNING_KEY:-}" ]; then
  gpg --batch --yes --armor --local-user "$GLINTARY_SIGNING_KEY" --detach-sign \
    --output "$dist/SHA256SUMS.asc" "$dist/SHA256SUMS"
else
  echo "GLINTARY_SIGNING_KEY is not set: SHA256SUMS is not signed"
fi
chmod 0644 "$dist"/*  # published files, readable whatever the umask
echo "Release files in $dist:"
(cd "$dist" && ls -l)
