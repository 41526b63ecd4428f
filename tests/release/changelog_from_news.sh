#!/usr/bin/env bash
# The Debian changelog made from NEWS.md (scripts/make-changelog.sh): named NEWS texts and the
# changelog each must give, the malformed ones refused, and the project's own NEWS.md, whose newest
# release is the version in CMakeLists.txt and gives a changelog dpkg reads with that version.
# Usage: changelog_from_news.sh <source tree> <scratch folder>
set -euo pipefail
src=$1 work=$2
rm -rf "$work"
mkdir -p "$work"
maker=$src/scripts/make-changelog.sh
who="Jo Example <jo@ovrin-video.org>"
failed=0

# Name | NEWS.md | the changelog it gives.
good_cases=(
  "one release, an item over two lines|# News
Introduction, not a release.

## 2.0.0 (2027-03-05)

- Faster dots,
  and rounder ones.
|glintary (2.0.0) unstable; urgency=medium

  * Faster dots,
    and rounder ones.

 -- $who  Fri, 05 Mar 2027 12:00:00 +0000"
  "two releases, newest first|## 1.1.0 (2027-01-31)
- Rays.
- A halo.

## 1.0.0 (2026-12-14)
- First.|glintary (1.1.0) unstable; urgency=medium

  * Rays.
  * A halo.

 -- $who  Sun, 31 Jan 2027 12:00:00 +0000

glintary (1.0.0) unstable; urgency=medium

  * First.

 -- $who  Mon, 14 Dec 2026 12:00:00 +0000"
)
for case in "${good_cases[@]}"; do
  name=${case%%|*} rest=${case#*|}
  printf '%s\n' "${rest%%|*}" >"$work/NEWS.md"
  expected=${rest#*|}
  if ! actual=$("$maker" "$work/NEWS.md" "$who" 2>&1) || [ "$actual" != "$expected" ]; then
    echo "FAIL $name:"$'\n'"$actual"$'\n'"-- not --"$'\n'"$expected" >&2
    failed=1
  else
    echo "ok   $name"
  fi
done

# Name | NEWS.md that is refused.
bad_cases=(
  "no release|# News"$'\n'"Nothing yet."
  "a heading without its date|## 1.2.0"$'\n'"- Something."
  "a line that is no item|## 1.2.0 (2027-02-01)"$'\n'"Something."
)
for case in "${bad_cases[@]}"; do
  name=${case%%|*}
  printf '%s\n' "${case#*|}" >"$work/NEWS.md"
  if "$maker" "$work/NEWS.md" "$who" >/dev/null 2>"$work/error.txt"; then
    echo "FAIL $name: accepted" >&2
    failed=1
  else
    echo "ok   $name: $(cat "$work/error.txt")"
  fi
done

# The project's own: one version everywhere.
project=$(sed -n 's/^project(Glintary VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
newest=$(sed -n 's/^## \([^ ]*\) (.*/\1/p' "$src/NEWS.md" | head -n 1)
"$maker" "$src/NEWS.md" "$who" >"$work/changelog"
packaged=$(dpkg-parsechangelog -l "$work/changelog" -S Version)
if [ "$newest" = "$project" ] && [ "$packaged" = "$project" ]; then
  echo "ok   the project's NEWS.md: $project"
else
  echo "FAIL the project's versions differ: CMakeLists.txt $project, NEWS.md $newest, changelog $packaged" >&2
  failed=1
fi
exit $failed
