#!/usr/bin/env bash
# --version of both programs names the commit of the source tree they were built from, as git
# names it with seven digits, and the version line of a source tree without git says "(no commit)".
# Usage: version_names_commit.sh <source tree> <version> <scratch folder> <glintary> [<glintary-live>]
set -euo pipefail
src=$1 version=$2 work=$3 tool=$4 live=${5:-}
commit=$(git -C "$src" rev-parse --short=7 HEAD)
rm -rf "$work"
mkdir -p "$work/unpacked-sources"

failed=0
# check <case> <expected standard output> <command...>
check() {
  local actual
  actual=$("${@:3}") || { echo "FAIL $1: exit $?" >&2; failed=1; return; }
  if [ "$actual" = "$2" ]; then
    echo "ok   $1: $actual"
  else
    echo "FAIL $1: '$actual', not '$2'" >&2
    failed=1
  fi
}
version_line_without_git() {
  cmake -DSOURCE_DIR="$work/unpacked-sources" -DVERSION="$version" -DOUTPUT="$work/commit.h" \
    -P "$src/cmake/GlintaryCommit.cmake"
  sed -n 's/^#define GLINTARY_VERSION_TEXT //p' "$work/commit.h"
}

check "the tool" "glintary $version ($commit)" "$tool" --version
if [ -n "$live" ]; then  # a build without the live window (the sanitizer tree) has neither
  check "the tool's live command" "glintary $version ($commit)" "$tool" live --version
  check "the live window" "glintary-live $version ($commit)" "$live" --version
fi
check "sources without git" "\"$version (no commit)\"" version_line_without_git
exit $failed
