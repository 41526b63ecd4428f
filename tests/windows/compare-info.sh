#!/usr/bin/env bash
# `glintary info --json` of the Linux build on the .so and of the Windows build on the DLL (run by
# LAUNCHER): one plugin, so one report, apart from the module path it names.
# Usage: compare-info.sh LINUX-TOOL LINUX-MODULE LAUNCHER WINDOWS-TOOL WINDOWS-MODULE
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$1" info --json --plugin "$2" </dev/null >"$work/linux.json"
"$3" "$4" info --json --plugin "$5" </dev/null >"$work/windows.json"
# Windows text output ends its lines with CR LF.
for side in linux windows; do
  tr -d '\r' <"$work/$side.json" | grep -v '^  "module": ' >"$work/$side.txt"
done
[ -s "$work/linux.txt" ] || { echo "compare-info: empty report" >&2; exit 1; }
diff -u "$work/linux.txt" "$work/windows.txt"
echo "compare-info: the reports agree ($(wc -l <"$work/linux.txt") lines)"
