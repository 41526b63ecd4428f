#!/usr/bin/env bash
# Checks that every tracked C and C++ file is formatted as .clang-format says; prints what differs
# and exits non-zero when anything does. Third-party code and its thin wrappers (stb, easy_font)
# and the GLSL sources are not ours to format. scripts/format.sh applies the format. The style is
# clang-format 14's (Debian 12); another version may lay out a few constructs differently.
# Usage: scripts/check-format.sh [--list]     (--list prints the checked files and stops)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# The files clang-format looks after: tracked C/C++ sources and headers, minus third-party ones.
formatted_files() {
  git ls-files -- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp' | grep -v -E '(^|/)(stb_[^/]*|easy_font_[^/]*)$'
}

if [ "${1:-}" = "--list" ]; then
  formatted_files
  exit 0
fi
# One file per call: clang-format stops at the first file that differs, and every one should be named.
if ! formatted_files | xargs -r -d '\n' -n 1 clang-format --dry-run --Werror --style=file; then
  echo "check-format: the files above differ from .clang-format; scripts/format.sh formats them" >&2
  exit 1
fi
