#!/usr/bin/env bash
# Takes the README's screenshots of the live window: glintary-live on its own Xvfb with the built-in
# test picture and the Gold palette, captured with ImageMagick's import once it has drawn; then the
# window as a show uses it (docs/images/live-stage.png): OSC on, the preset browser open with Ember
# Glow in slot A, Gold Halo in slot B and the crossfader a third of the way, clicked and typed with
# xdotool at the places the window's layout file gives.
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
kill "$live" 2>/dev/null || true
wait "$live" 2>/dev/null || true

# The frames drawn so far, and a wait until two more have been drawn after an input.
frames() { awk -F'\t' '$1 == "frame" { print $2 }' "$work/layout" 2>/dev/null || echo 0; }
settle() {
  local from
  from=$(frames)
  for _ in $(seq 600); do
    [ "$(frames)" -ge $((from + 2)) ] 2>/dev/null && return
    sleep 0.05
  done
}
# Moves the pointer to the centre of a widget the window laid out (waiting until it has), and
# presses and releases the left button over whole frames, as a person does.
click() {
  local at=
  for _ in $(seq 600); do
    at=$(awk -F'\t' -v label="$1" '$1 == label { print int($2 + $4 / 2), int($3 + $5 / 2) }' "$work/layout" 2>/dev/null || true)
    [ -n "$at" ] && break
    sleep 0.05
  done
  [ -n "$at" ] || { echo "no widget '$1' in the window" >&2; exit 1; }
  # shellcheck disable=SC2086
  xdotool mousemove $at && settle
  xdotool mousedown 1 && settle
  xdotool mouseup 1 && settle
}

rm -f "$work/layout"
mkdir "$work/show"  # the user's presets folder the browser lists: empty
"$build/bin/glintary-live" --preset "$root/presets/ember-glow.json" --osc-port 9000 --layout-file "$work/layout" \
  --output-dir "$work/show" >/dev/null 2>&1 &
live=$!
click "Presets"
click "Presets/Ember Glow"
click "Presets/Slot B"
click "Presets/Gold Halo"
xdotool keydown ctrl && click "Presets/Crossfade" && xdotool keyup ctrl && settle
xdotool key ctrl+a BackSpace && settle
xdotool type --delay 60 0.35 && xdotool key Return && settle
xdotool mousemove 700 680 && settle  # no control under the pointer, no tooltip
for _ in $(seq 60); do settle; done  # a second or so of frames: the rates have settled
import -window root -crop 1060x780+0+0 +repage "$images/live-stage.png"
echo "Screenshot written to $images/live-stage.png"
