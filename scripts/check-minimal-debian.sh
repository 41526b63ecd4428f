#!/usr/bin/env bash
# The long check that the Linux archive runs where its README says, by hand (not part of
# scripts/test.sh: it downloads Debian 12's packages): a minimal Debian 12 root made by mmdebstrap
# (variant minbase) with only the packages the archive's README lists, plus Mesa's software
# OpenGL driver (the "OpenGL driver" the README asks for), the archive unpacked in it, and the
# packaged tool's --version, info and validate --strict and the live window's --version run there.
# The root is cached by its package list, so a second run with the same list downloads nothing.
# Needs root (chroot). Usage: scripts/check-minimal-debian.sh <glintary-...-linux-x86_64.tar.gz>
#   GLINTARY_MINIMAL_ROOT_CACHE   where the roots are kept (default: <repository>/.cache/minimal-debian)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
archive=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
"$root/scripts/install-deps.sh" mmdebstrap

work=$(mktemp -d /tmp/glintary-minimal-debian.XXXXXX)
chroot_dir=$work/root
cleanup() {
  for mount in proc dev; do
    mountpoint -q "$chroot_dir/$mount" && umount -l "$chroot_dir/$mount"
  done
  rm -rf "$work"
}
trap cleanup EXIT

tar -xzf "$archive" -C "$work"
unpacked=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'glintary-*-linux-x86_64')
# The first of each entry's alternatives, and the driver.
packages=$("$root/scripts/linux-readme-packages.sh" "$unpacked/README.txt" | cut -d' ' -f1 | sort -u | tr '\n' ',')
packages=${packages}libegl-mesa0,libgl1-mesa-dri
echo "== Packages: $packages"

cache=${GLINTARY_MINIMAL_ROOT_CACHE:-$root/.cache/minimal-debian}
mkdir -p "$cache"
image=$cache/bookworm-minbase-$(sha256sum <<<"$packages" | cut -c1-16).tar
if [ ! -f "$image" ]; then
  echo "== mmdebstrap: Debian 12 minbase with those packages into $image"
  mmdebstrap --variant=minbase --format=tar --include="$packages" bookworm "$image.partial" \
    http://deb.debian.org/debian
  mv "$image.partial" "$image"
else
  echo "== Cached root $image"
fi
mkdir "$chroot_dir"
tar -xf "$image" -C "$chroot_dir"
mkdir -p "$chroot_dir/opt"
cp -a "$unpacked" "$chroot_dir/opt/glintary"
mount -t proc proc "$chroot_dir/proc"
mount --bind /dev "$chroot_dir/dev"

failed=0
run() {
  echo "-- $*"
  local status=0
  chroot "$chroot_dir" env -i PATH=/usr/bin:/bin HOME=/tmp LIBGL_ALWAYS_SOFTWARE=1 "$@" || status=$?
  if [ "$status" != 0 ]; then
    echo "FAIL (exit $status): $*" >&2
    failed=1
  fi
}
run /opt/glintary/glintary --version
run /opt/glintary/glintary-live --version
run /opt/glintary/glintary info
run /opt/glintary/glintary validate --strict --seconds 1
[ "$failed" = 0 ] && echo "the archive runs in a minimal Debian 12 with the packages its README lists"
exit $failed
