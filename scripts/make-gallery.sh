#!/usr/bin/env bash
# Renders the README's pictures with the glintary tool: the demo, every palette, every dot shape and
# every example preset in presets/.
# Usage: scripts/make-gallery.sh [build-dir]   (after a build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
tool="$build/bin/glintary"
images="$root/docs/images"
mkdir -p "$images"

"$tool" render -o "$images/demo.png" --size 960x540
for palette in "Night Blue" Rose Galaxy Gold Silver Original Ice Ember Rainbow Custom; do
  slug=$(echo "$palette" | tr 'A-Z ' 'a-z-')
  "$tool" render -o "$images/palette-$slug.png" --size 240x135 --set "Palette=$palette" --set "Dot Size=0.02"
done
for shape in Square Round Diamond Plus; do
  slug=$(echo "$shape" | tr 'A-Z' 'a-z')
  "$tool" render -o "$images/shape-$slug.png" --size 240x135 --set "Dot Shape=$shape" --set "Dot Size=0.04" \
    --set "Sparkles=0"
done

for preset in "$root"/presets/*.json; do
  "$tool" render -o "$images/preset-$(basename "$preset" .json).png" --size 480x270 --preset "$preset"
done

"$tool" gallery -o "$images/gallery-palette.png" --vary Palette --size 240x135 --set "Dot Size=0.02"
echo "Pictures written to $images"
