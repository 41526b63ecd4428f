#!/usr/bin/env bash
# The main job: installs what is missing, builds the plugin and its tools, and renders the
# built-in test picture through the real plugin into glintary-demo.png.
# Usage: scripts/demo.sh [OUT.png] [extra glintary render options...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

scripts/install-deps.sh
cmake -S . -B build -G Ninja
cmake --build build -j "$(nproc)" --target glintary glintary_module

out=${1:-glintary-demo.png}
[ $# -gt 0 ] && shift
build/bin/glintary info | sed -n 1,10p  # sed reads to the end, so the tool never meets a closed pipe
build/bin/glintary render -o "$out" --size 960x540 "$@"
echo "Rendered $(cd "$(dirname "$out")" && pwd)/$(basename "$out") with build/bin/Ovrin_Glintary.so"
