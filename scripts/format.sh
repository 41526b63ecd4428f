#!/usr/bin/env bash
# Formats every tracked C and C++ file in place as .clang-format says (the files that
# scripts/check-format.sh checks).
# Usage: scripts/format.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/check-format.sh --list | xargs -r -d '\n' clang-format -i --style=file
