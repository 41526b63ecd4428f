#!/usr/bin/env bash
# Configures and builds one tree: a developer build (assertions, real source paths), or a release
# build with -DGLINTARY_RELEASE=ON. Usage: scripts/build.sh <build-dir> [cmake options...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1
shift
cmake -S "$root" -B "$dir" -G Ninja "$@"
cmake --build "$dir" -j "$(nproc)"
