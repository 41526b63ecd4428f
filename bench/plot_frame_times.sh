#!/usr/bin/env bash
# Draws the frame-time plot of docs/performance.md from the benchmarks' JSON output: whole-frame
# time against output pixels, one line per layer setting, and the glow passes alone.
# Usage: bench/plot_frame_times.sh BENCH.json [OUT.png]     (default docs/images/frame-time.png)
#   build/bin/glintary_bench --benchmark_filter='^(Frame|GlowPasses)/' \
#       --benchmark_out=frames.json --benchmark_out_format=json
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
json=$1
out=${2:-$root/docs/images/frame-time.png}
"$root/scripts/install-deps.sh" gnuplot-nox jq

data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
for setting in "defaults" "glow off" "every layer"; do
  # Output pixels and milliseconds per frame, smallest output first.
  jq -r --arg setting "$setting" '.benchmarks[]
      | select((.name | startswith("Frame/")) and .label == $setting and (.run_type // "iteration") == "iteration")
      | "\(.pixels) \(.real_time)"' "$json" | sort -n > "$data/$setting.dat"
done

# GlowPasses/W/H/...: the output size is in the name.
jq -r '.benchmarks[] | select(.name | startswith("GlowPasses/")) | select((.run_type // "iteration") == "iteration")
    | (.name | split("/")) as $part | "\(($part[1] | tonumber) * ($part[2] | tonumber)) \(.real_time)"' \
  "$json" | sort -n > "$data/glow.dat"

gnuplot <<GNUPLOT
set terminal pngcairo size 900,560 font "sans,11"
set output "$out"
set title "Glintary on llvmpipe (2 cores): whole-frame time against output size"
set xlabel "output pixels"
set ylabel "milliseconds per frame"
set logscale xy
set grid
set key top left
set xtics ("320x180" 57600, "1280x720" 921600, "1920x1080" 2073600, "3840x2160" 8294400)
plot "$data/defaults.dat" using 1:2 with linespoints lw 2 pt 7 title "defaults", \
     "$data/glow off.dat" using 1:2 with linespoints lw 2 pt 5 title "glow off", \
     "$data/every layer.dat" using 1:2 with linespoints lw 2 pt 9 title "every layer", \
     "$data/glow.dat" using 1:2 with linespoints lw 2 dt 2 pt 6 title "glow passes alone (at most 480 wide)"
GNUPLOT
echo "Plot written to $out"
