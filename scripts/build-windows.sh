#!/usr/bin/env bash
# Cross-builds the Windows DLL (bin/Ovrin_Glintary.dll), the glintary tool and the Windows
# end-to-end tests with Debian's mingw-w64 toolchain, installing what is missing first. GLEW is
# compiled from Debian's GLEW source package, fetched once with `apt-get source glew`.
# Usage: scripts/build-windows.sh [build-dir] [cmake options...]     (build-dir defaults to build-win)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-build-win}
[ $# -gt 0 ] && shift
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
  local codename
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  echo "Enabling Debian's source packages ($codename) for apt-get source"
  $SUDO tee /etc/apt/sources.list.d/glintary-debian-src.sources >/dev/null <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $codename
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  $SUDO apt-get update -qq
}

# GLEW's sources, unpacked (with Debian's patches) under the build tree.
glew_parent="$dir/glew-source"
find_glew() { find "$glew_parent" -mindepth 3 -maxdepth 3 -path '*/src/glew.c' -printf '%h\n' 2>/dev/null | head -n 1 || true; }
glew_src=$(find_glew)
if [ -z "$glew_src" ]; then
  enable_debian_sources
  rm -rf "$glew_parent"
  mkdir -p "$glew_parent"
  echo "Fetching GLEW's Debian source package"
  if ! (cd "$glew_parent" && apt-get source -qq glew >apt-source.log 2>&1); then
    cat "$glew_parent/apt-source.log" >&2
    exit 1
  fi
  glew_src=$(find_glew)
fi
glew_src=$(dirname "$glew_src")

cmake -S "$root/tests/windows" -B "$dir" -G Ninja --toolchain "$root/cmake/toolchain-mingw64.cmake" \
  -DGLINTARY_GLEW_SOURCE_DIR="$glew_src" "$@" >/dev/null
cmake --build "$dir" -j "$(nproc)"
