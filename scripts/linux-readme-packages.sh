#!/usr/bin/env bash
# Prints the Debian packages the Linux archive's README.txt lists (scripts/release.sh writes them
# from dpkg-shlibdeps): one entry per line, an entry's alternatives ("a | b") separated by spaces.
# Usage: scripts/linux-readme-packages.sh <README.txt>
set -euo pipefail
sed -n '/as dpkg-shlibdeps finds them/,/^Rendering videos/p' "$1" | sed '1d;$d' |
  tr '\n' ' ' | tr ',' '\n' | sed 's/|/ /g; s/^ *//; s/ *$//; s/  */ /g; /^$/d'
