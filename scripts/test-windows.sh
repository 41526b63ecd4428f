#!/usr/bin/env bash
# The Windows checks: installs what is missing (cross compiler, Wine, Xvfb), cross-builds the DLL,
# the tool, the live window and the Windows tests (scripts/build-windows.sh), builds the Linux tool
# and module the scene comparison needs and the Linux window tests that drive the Windows live
# window, then runs the Windows tests under Wine on a private Xvfb display. The
# display and the Wine server are stopped at the end, also on failure.
# Usage: scripts/test-windows.sh
#   GLINTARY_LINUX_BUILD=<dir>   take the Linux glintary and Ovrin_Glintary.so from this build tree
#                                (e.g. build, after scripts/build.sh build) instead of build-winlinux
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
win="$root/build-win"

# Wine (64-bit), a virtual X server for its windows and GL contexts, and the X libraries Wine's
# display driver loads at run time.
# xdotool and ImageMagick for the live window's check (the Linux window tests' driver).
scripts/install-deps.sh wine wine64 xvfb xdotool imagemagick \
  libxrender1 libxrandr2 libxi6 libxcursor1 libxxf86vm1 libxcomposite1 libxinerama1 libxfixes3

echo "== Linux tool and module for the scene comparison, Linux window tests for the live window"
# The Linux window test programs whose *UnderWine* cases drive the Windows live window: the list
# tests/windows/CMakeLists.txt registers.
live_wine_tests="live_window_tests live_session_tests live_undo_window_tests live_parameter_events_tests
  live_stage_window_tests live_control_window_tests"
linux=${GLINTARY_LINUX_BUILD:-$root/build-winlinux}
if [ ! -f "$linux/CMakeCache.txt" ] || [ -z "${GLINTARY_LINUX_BUILD:-}" ]; then
  cmake -S "$root" -B "$linux" -G Ninja -DGLINTARY_TESTS=ON -DGLINTARY_BENCH=OFF
fi
cmake --build "$linux" -j "$(nproc)" --target glintary glintary_module $live_wine_tests
linux=$(cd "$linux" && pwd)

echo "== Windows build (mingw-w64)"
# A release build: scripts/test-release.sh packages this tree.
# The DLL embeds the thumbnail a Linux build rendered (the cross build cannot run the tool):
# GLINTARY_THUMBNAIL_WORDS when given, else the Linux tree's above (scripts/test.sh's release tree).
scripts/build-windows.sh "$win" -DGLINTARY_RELEASE=ON -DGLINTARY_LINUX_BIN_DIR="$linux/bin" \
  -DGLINTARY_THUMBNAIL_WORDS="${GLINTARY_THUMBNAIL_WORDS:-$linux/effect/glintary_thumbnail.inc}"

echo "== Windows checks under Wine"
. "$root/scripts/wine-session.sh"
trap wine_session_stop EXIT
trap 'exit 130' INT TERM HUP  # through the EXIT trap, so nothing is left running
wine_session_start "$win/wine-prefix" "$win"

(cd "$win" && ctest --output-on-failure -j 2 -LE wine_window)
# The live window under Wine, one at a time: Wine gives the keyboard to one window of its server.
(cd "$win" && ctest --output-on-failure -L wine_window)
