#!/usr/bin/env bash
# Renders every scene of a scene list (scenes.txt) with one build of `glintary render`: OUT-DIR/<name>.png.
# Usage: render-scenes.sh SCENES OUT-DIR MODULE TOOL [LAUNCHER...]
#   LAUNCHER, when given, runs TOOL (wine for the Windows build).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
scenes=$1 out=$2 module=$3 tool=$4
shift 4
mkdir -p "$out"
while IFS='|' read -r name input size rest; do
  [[ -z "$name" || "$name" == \#* ]] && continue
  args=(render -o "$out/$name.png" --size "$size" --plugin "$module")
  [[ "$input" != "-" ]] && args+=("$root/$input")
  if [[ -n "$rest" ]]; then
    IFS='|' read -ra sets <<<"$rest"
    for s in "${sets[@]}"; do args+=(--set "$s"); done
  fi
  rm -f "$out/$name.png"
  # No standard input for the tool: it would read the rest of the scene list.
  "$@" "$tool" "${args[@]}" </dev/null || { echo "render-scenes: scene '$name' failed" >&2; exit 1; }
done <"$scenes"
