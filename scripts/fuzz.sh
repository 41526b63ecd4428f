#!/usr/bin/env bash
# The long fuzz run of plugMain (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer, llvmpipe).
# Usage: scripts/fuzz.sh [seconds] [corpus-dir]      (default: 3600 s, fuzz-corpus/ at the top)
# The corpus grows in corpus-dir, which starts from tests/fuzz/corpus and tests/fuzz/regressions.
# A finding is written to fuzz-findings/; once the fault is fixed, copy the input into
# tests/fuzz/regressions/, where every build's tests replay it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
seconds=${1:-3600}
corpus=${2:-$root/fuzz-corpus}
build=build-fuzz

scripts/install-deps.sh clang libclang-rt-14-dev
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DGLINTARY_SANITIZE=ON -DGLINTARY_FUZZ=ON \
  -DGLINTARY_BENCH=OFF -DGLINTARY_LIVE=OFF
cmake --build "$build" -j "$(nproc)" --target glintary_fuzz

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

mkdir -p "$corpus" fuzz-findings
cp -n tests/fuzz/corpus/* tests/fuzz/regressions/* "$corpus/"
# One process: llvmpipe's worker threads do not survive fork(), so no -fork or -jobs.
exec "$build/bin/glintary_fuzz" -max_total_time="$seconds" -timeout=120 -rss_limit_mb=6144 \
  -artifact_prefix="$root/fuzz-findings/" -print_final_stats=1 "$corpus"
