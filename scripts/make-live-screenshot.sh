#!/usr/bin/env bash
# Takes the README's screenshot of the live window: glintary-live on its own Xvfb with the built-in
# test picture and the Gold palette, captured with ImageMagick's import once it has drawn.
# Usage: scripts/make-live-screenshot.sh [build-dir]   (after a build; needs Xvfb and ImageMagick)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
images="$root/docs/images"
work=$(mktemp -d)
xvfb=
live=
cleanup() {
  [ -n "$live" ] && kill "$live" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number to file descriptor 3.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$work/display")"

echo '{"parameters": {"Palette": "Gold", "Dot Size": 0.009}}' >"$work/look.json"
"$build/bin/glintary-live" --preset "$work/look.json" --layout-file "$work/layout" --output-dir "$work" >/dev/null &
live=$!
# Sixty frames drawn (the layout file's first line counts them), so the rates in the status bar have settled.
for _ in $(seq 600); do
  awk -F'\t' '$1 == "frame" && $2 >= 60 { ok = 1 } END { exit !ok }' "$work/layout" 2>/dev/null && break
  sleep 0.1
done
mkdir -p "$images"
import -window root -crop 1060x780+0+0 +repage "$images/live-window.png"
echo "Screenshot written to $images/live-window.png"
