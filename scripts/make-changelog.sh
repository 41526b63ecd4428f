#!/usr/bin/env bash
# Writes the Debian changelog made from NEWS.md to standard output: one entry per release heading
# `## <version> (<YYYY-MM-DD>)`, each `- ` item a `  * ` item (continuation lines kept), signed by
# the maintainer at noon UTC of the release's date.
# Usage: scripts/make-changelog.sh <NEWS.md> <maintainer, "Name <address>">
set -euo pipefail
news=$1
maintainer=$2

# trailer <date>: the entry's signature line.
trailer() { printf '\n -- %s  %s\n' "$maintainer" "$(LC_ALL=C date -u -R -d "$1 12:00:00")"; }

date= entries=0
while IFS= read -r line || [ -n "$line" ]; do
  if [[ $line =~ ^##\ ([0-9][0-9A-Za-z.+~-]*)\ \(([0-9]{4}-[0-9]{2}-[0-9]{2})\)$ ]]; then
    if [ -n "$date" ]; then trailer "$date"; echo; fi
    date=${BASH_REMATCH[2]}
    entries=$((entries + 1))
    printf 'glintary (%s) unstable; urgency=medium\n\n' "${BASH_REMATCH[1]}"
  elif [[ $line == '## '* ]]; then
    echo "$news: a release heading is '## <version> (<YYYY-MM-DD>)', not '$line'" >&2
    exit 1
  elif [ -z "$date" ] || [ -z "$line" ]; then
    continue  # the introduction, and the blank lines between items
  elif [[ $line == '- '* ]]; then
    printf '  * %s\n' "${line#- }"
  elif [[ $line == '  '* ]]; then
    printf '    %s\n' "${line#  }"
  else
    echo "$news: in release notes, '$line' is neither a '- ' item nor its indented continuation" >&2
    exit 1
  fi
done <"$news"
[ "$entries" -gt 0 ] || { echo "$news has no release heading" >&2; exit 1; }
trailer "$date"
