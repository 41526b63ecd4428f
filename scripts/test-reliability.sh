#!/usr/bin/env bash
# The short, bounded show-proof runs for CI (about 5 minutes on 2 cores): builds the libFuzzer
# target with clang, AddressSanitizer and UndefinedBehaviorSanitizer, replays the seed corpus and
# every past finding, fuzzes for a bounded time, then runs a 50-cycle soak with LeakSanitizer.
# The soak, many-instance, hostile-value and fault-injection tests also run in every ctest build.
# Usage: scripts/test-reliability.sh [fuzz-seconds]     (default 60)
# The long runs: scripts/fuzz.sh and scripts/soak.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
seconds=${1:-60}
build=build-fuzz

scripts/install-deps.sh clang libclang-rt-14-dev
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DGLINTARY_SANITIZE=ON -DGLINTARY_FUZZ=ON \
  -DGLINTARY_BENCH=OFF -DGLINTARY_LIVE=OFF
cmake --build "$build" -j "$(nproc)" --target glintary_fuzz reliability_tests

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# New inputs go to a scratch corpus, so the run leaves the repository as it was.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$work/artifacts"
cp tests/fuzz/corpus/* tests/fuzz/regressions/* "$work/corpus/"

echo "== fuzzing plugMain for ${seconds} s"
if ! "$build/bin/glintary_fuzz" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=4096 \
     -artifact_prefix="$work/artifacts/" -print_final_stats=1 "$work/corpus" 2>"$work/fuzz.log"; then
  tail -n 60 "$work/fuzz.log"
  for crash in "$work"/artifacts/*; do
    [ -e "$crash" ] && echo "finding: $(basename "$crash") (base64: $(base64 -w0 "$crash"))"
  done
  echo "fuzzing found a fault: add the input to tests/fuzz/regressions/ once it is fixed" >&2
  exit 1
fi
grep -E "^(stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss_mb)" "$work/fuzz.log" || true

echo "== soak: 50 cycles under LeakSanitizer"
GLINTARY_SOAK_CYCLES=50 "$build/bin/reliability_tests" --gtest_filter='Soak.*'
