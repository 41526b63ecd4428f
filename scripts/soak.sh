#!/usr/bin/env bash
# The long soak: 1000 cycles of create, ten frames, resize, a frame and destroy.
#   1. plain build: the resident-memory benchmark (within 5 % of its size after the tenth cycle)
#   2. AddressSanitizer build: the soak test (no call fails, no GL object of the plugin is left)
#      with LeakSanitizer checking the heap at exit
# Usage: scripts/soak.sh [cycles]     (default 1000; the resident-memory run always does 1000)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
cycles=${1:-1000}

scripts/install-deps.sh
echo "== resident memory over 1000 cycles (plain build)"
cmake -S . -B build -G Ninja
cmake --build build -j "$(nproc)" --target glintary_bench
build/bin/glintary_bench --benchmark_filter='Soak/1000'

echo "== ${cycles} cycles with AddressSanitizer and LeakSanitizer"
cmake -S . -B build-asan -G Ninja -DGLINTARY_SANITIZE=ON -DGLINTARY_BENCH=OFF -DGLINTARY_LIVE=OFF
cmake --build build-asan -j "$(nproc)" --target reliability_tests
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
GLINTARY_SOAK_CYCLES="$cycles" build-asan/bin/reliability_tests --gtest_filter='Soak.*'
