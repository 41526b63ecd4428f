#!/usr/bin/env bash
# Configures the project with GLFW and Dear ImGui hidden from pkg-config: the configure must fail
# and name what is missing, and succeed once the live window is switched off by name.
# Usage: configure_without_window_libraries.sh <source-dir> <scratch-dir>
set -uo pipefail
source_dir=$1
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch/empty-pkgconfig"
export PKG_CONFIG_LIBDIR=$scratch/empty-pkgconfig PKG_CONFIG_PATH=
common=(-G Ninja -DGLINTARY_TESTS=OFF -DGLINTARY_BENCH=OFF)

if cmake -S "$source_dir" -B "$scratch/with-live" "${common[@]}" >"$scratch/with-live.log" 2>&1; then
  echo "configure succeeded without GLFW and Dear ImGui; it must fail"
  exit 1
fi
if ! grep -q "glintary-live needs GLFW and Dear ImGui" "$scratch/with-live.log"; then
  echo "configure failed without naming the missing window libraries:"
  cat "$scratch/with-live.log"
  exit 1
fi
if ! cmake -S "$source_dir" -B "$scratch/without-live" "${common[@]}" -DGLINTARY_LIVE=OFF \
  >"$scratch/without-live.log" 2>&1; then
  echo "configure with -DGLINTARY_LIVE=OFF failed:"
  cat "$scratch/without-live.log"
  exit 1
fi
rm -rf "$scratch"
echo "without the window libraries: configure fails and says so; -DGLINTARY_LIVE=OFF configures"
