#!/usr/bin/env bash
# `glintary render` of the Windows build driving a mixer and the clock module (tests/plugins/host_kinds),
# checked pixel by pixel with ImageMagick: the mixer over "@test @test" shows the test picture left of
# its split and the turned one right of it; the clock's bands (band_code.h) show frame 0 at --bpm 150,
# the sample rate 48000 and the host information "Glintary <version>"; `info` of the changing module
# reports its display name and hidden parameter and writes its 4x2 thumbnail.
# Usage: module-kinds.sh OUT-DIR BIN-DIR [LAUNCHER...]   (BIN-DIR holds glintary.exe and the DLLs)
set -euo pipefail
out=$1 bin=$2
shift 2
mkdir -p "$out"
fail() { echo "module-kinds: $*" >&2; exit 1; }
launcher=("$@")
run() { "${launcher[@]}" "$bin/glintary.exe" render "$@" </dev/null; }
# Pixels of a WxH+X+Y area of A that differ from the same area of B.
differing() {
  convert "$1" -crop "$3" +repage "$out/area_a.png" && convert "$2" -crop "$3" +repage "$out/area_b.png"
  compare -metric AE "$out/area_a.png" "$out/area_b.png" null: 2>&1 || true
}
# The band number (band_code.h) at pixel X,Y: its red, green and blue bytes.
number() {
  local rgb
  read -r -a rgb <<<"$(convert "$1" -format "%[fx:int(255*p{$2,$3}.r+0.5)] %[fx:int(255*p{$2,$3}.g+0.5)] %[fx:int(255*p{$2,$3}.b+0.5)]" info:)"
  echo $((rgb[0] * 65536 + rgb[1] * 256 + rgb[2]))
}

# The mixer: split at the middle, and each input alone at the two ends.
for split in 0 0.5 1; do
  run @test @test -o "$out/mixer_$split.png" --size 64x36 --plugin "$bin/host_test_mixer.dll" --set "Split=$split" \
    || fail "the mixer failed at Split=$split"
done
[ "$(differing "$out/mixer_0.5.png" "$out/mixer_1.png" 32x36+0+0)" = 0 ] || fail "left half is not the first input"
[ "$(differing "$out/mixer_0.5.png" "$out/mixer_0.png" 32x36+32+0)" = 0 ] || fail "right half is not the second input"
[ "$(differing "$out/mixer_0.png" "$out/mixer_1.png" 64x36+0+0)" != 0 ] || fail "the two inputs are the same picture"

# The clock: frame 0 of a still, six bands of 10 rows.
run -o "$out/clock.png" --size 16x60 --bpm 150 --plugin "$bin/host_test_clock.dll" || fail "the clock failed"
version=$("${launcher[@]}" "$bin/glintary.exe" --version </dev/null | tr -d '\r' | awk '{print $2}')
text="Glintary $version" h=2166136261
for ((i = 0; i < ${#text}; i++)); do
  h=$(((h ^ $(printf '%d' "'${text:i:1}")) * 16777619 & 0xFFFFFFFF))
done
expected=(0 15000 0 48000 $(((h >> 24) ^ (h & 0xFFFFFF))) 1)
for band in 0 1 2 3 4 5; do
  shown=$(number "$out/clock.png" 8 $((band * 10 + 5)))
  [ "$shown" = "${expected[band]}" ] || fail "clock band $band shows $shown, not ${expected[band]}"
done

# `info` of a module whose parameters change as it runs: its declared state and its thumbnail.
"${launcher[@]}" "$bin/glintary.exe" info --json --plugin "$bin/host_test_changing.dll" \
  --thumbnail "$out/thumbnail.png" </dev/null >"$out/changing.json" || fail "info of the changing module failed"
grep -q '"displayName": "Amount (calm)"' "$out/changing.json" || fail "info lacks the display name"
grep -q '"visible": false' "$out/changing.json" || fail "info lacks the hidden parameter"
[ "$(identify -format %wx%h "$out/thumbnail.png")" = 4x2 ] || fail "the thumbnail is not 4x2"
[ "$(number "$out/thumbnail.png" 0 0)" = $((255 * 65536)) ] || fail "the thumbnail's first pixel is not red"
echo "module-kinds: mixer, clock and the changing module's info as expected"
