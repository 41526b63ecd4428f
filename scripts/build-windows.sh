#!/usr/bin/env bash
# Cross-builds the Windows DLL (bin/Ovrin_Glintary.dll), the glintary tool and the Windows
# end-to-end tests and the live window (bin/glintary-live.exe) with Debian's mingw-w64 toolchain,
# installing what is missing first. GLEW, GLFW, Dear ImGui, RtMidi and liblo are compiled from
# Debian's source packages (apt-get source glew glfw3 imgui rtmidi liblo), downloaded once into a
# cache shared by build trees; each build tree keeps the files of the ones it was built from in
# debian-sources/<package>/package/ (published with the release).
# When apt knows no Debian source package, the script adds a deb-src entry for Debian's archive
# (/etc/apt/sources.list.d/glintary-debian-src.sources) and runs `apt-get update`, saying so;
# --no-apt-source (or GLINTARY_NO_APT_SOURCE=1) stops instead, for a machine whose apt sources are
# not to be touched.
# GLINTARY_DEBIAN_SOURCE_CACHE   where the downloaded source packages are kept
#                                (default: <repository>/.cache/debian-sources)
# Usage: scripts/build-windows.sh [--no-apt-source] [build-dir] [cmake options...]
#   build-dir defaults to build-win. A new tree given no cmake options builds the DLL and the
#   programs without the Windows tests, which compare with a Linux build (scripts/test-windows.sh
#   passes one as GLINTARY_LINUX_BIN_DIR).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
no_apt_source=${GLINTARY_NO_APT_SOURCE:-0}
if [ "${1:-}" = --no-apt-source ]; then
  no_apt_source=1
  shift
fi
dir=${1:-build-win}
[ $# -gt 0 ] && shift
if [ $# -eq 0 ] && [ ! -f "$dir/CMakeCache.txt" ]; then
  set -- -DGLINTARY_TESTS=OFF
fi
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)

# The cross compiler (its posix thread model: see cmake/toolchain-mingw64.cmake), dpkg-source for
# `apt-get source`, and GoogleTest's sources in /usr/src/googletest.
"$root/scripts/install-deps.sh" g++-mingw-w64-x86-64-posix dpkg-dev googletest

if [ "$(id -u)" -ne 0 ]; then
  SUDO=sudo
else
  SUDO=
fi

# Debian's source packages: a deb-src entry for Debian's archive, added once, when apt has none.
enable_debian_sources() {
  if apt-get source --print-uris -qq glew >/dev/null 2>&1; then
    return
  fi
  local codename list=/etc/apt/sources.list.d/glintary-debian-src.sources
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  if [ "$no_apt_source" = 1 ]; then
    echo "apt knows no Debian source package (apt-get source glew fails), and --no-apt-source" \
      "forbids adding one: add a deb-src entry for Debian $codename, or run without it" >&2
    exit 1
  fi
  echo "apt knows no Debian source package: adding $list (deb-src http://deb.debian.org/debian" \
    "$codename main) and running apt-get update; --no-apt-source stops here instead" >&2
  $SUDO tee "$list" >/dev/null <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $codename
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  $SUDO apt-get update -qq >&2
}

# Debian's source packages of the libraries compiled here (GLEW; GLFW and Dear ImGui for the live
# window, RtMidi and liblo for its MIDI and OSC control). The downloaded package files are a cache shared by all build trees: each package is
# downloaded once (apt-get source --download-only) and unpacked, with Debian's patches, under every
# build tree that needs it (dpkg-source -x).
cache=${GLINTARY_DEBIAN_SOURCE_CACHE:-$root/.cache/debian-sources}
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)

# The newest cached .dsc of a package, "" when there is none.
cached_dsc() { find "$cache" -maxdepth 1 -name "$1_*.dsc" 2>/dev/null | sort -V | tail -n 1; }

# debian_source <package> <file it holds>: prints the folder of the package's sources unpacked
# under the build tree (the one holding <file>), downloading the package into the cache first when
# it is not there yet. Beside it, package/ keeps the source package's files (the .dsc and the
# files it lists) that the build was made from: scripts/release.sh publishes them with the release.
debian_source() {
  local package=$1 marker=$2
  local parent="$dir/debian-sources/$package" dsc download file
  if [ -e "$parent/source/$marker" ] && [ -d "$parent/package" ]; then
    echo "$parent/source"
    return
  fi
  dsc=$(cached_dsc "$package")
  if [ -z "$dsc" ]; then
    enable_debian_sources
    echo "Downloading Debian's source package $package into $cache" >&2
    # Into a folder of its own first, so an interrupted download never leaves half a file in the cache.
    download=$(mktemp -d "$cache/.download-XXXXXX")
    if ! (cd "$download" && apt-get source --download-only -qq "$package" >apt-source.log 2>&1); then
      cat "$download/apt-source.log" >&2
      rm -rf "$download"
      exit 1
    fi
    rm -f "$download/apt-source.log"
    mv -f "$download"/* "$cache"/
    rmdir "$download"
    dsc=$(cached_dsc "$package")
  fi
  rm -rf "$parent"
  mkdir -p "$parent"
  echo "Unpacking $(basename "$dsc")" >&2
  if ! dpkg-source -x "$dsc" "$parent/source" >"$parent/dpkg-source.log" 2>&1; then
    cat "$parent/dpkg-source.log" >&2
    exit 1
  fi
  if [ ! -e "$parent/source/$marker" ]; then
    echo "Debian's $package sources hold no $marker" >&2
    exit 1
  fi
  mkdir "$parent/package"
  cp "$dsc" "$parent/package/"
  for file in $(sed -n '/^Files:/,/^[^ ]/s/^ [0-9a-f]\{32\} [0-9]* //p' "$dsc"); do
    cp "$(dirname "$dsc")/$file" "$parent/package/"
  done
  echo "$parent/source"
}

glew_src=$(debian_source glew src/glew.c)
glfw_src=$(debian_source glfw3 src/win32_window.c)
imgui_src=$(debian_source imgui backends/imgui_impl_opengl3.cpp)
rtmidi_src=$(debian_source rtmidi RtMidi.cpp)
liblo_src=$(debian_source liblo src/server.c)

cmake -S "$root" -B "$dir" -G Ninja --toolchain "$root/cmake/toolchain-mingw64.cmake" \
  -DGLINTARY_GLEW_SOURCE_DIR="$glew_src" -DGLINTARY_GLFW_SOURCE_DIR="$glfw_src" \
  -DGLINTARY_IMGUI_SOURCE_DIR="$imgui_src" -DGLINTARY_RTMIDI_SOURCE_DIR="$rtmidi_src" \
  -DGLINTARY_LIBLO_SOURCE_DIR="$liblo_src" "$@"
cmake --build "$dir" -j "$(nproc)"
