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
linux=${GLINTARY_LINUX_BUILD:-$root/build-winlinux}
if [ ! -f "$linux/CMakeCache.txt" ] || [ -z "${GLINTARY_LINUX_BUILD:-}" ]; then
  cmake -S "$root" -B "$linux" -G Ninja -DGLINTARY_TESTS=ON -DGLINTARY_BENCH=OFF >/dev/null
fi
cmake --build "$linux" -j "$(nproc)" --target glintary glintary_module live_window_tests
linux=$(cd "$linux" && pwd)

echo "== Windows build (mingw-w64)"
scripts/build-windows.sh "$win" -DGLINTARY_LINUX_BIN_DIR="$linux/bin"

echo "== Windows checks under Wine"
export WINEPREFIX="$win/wine-prefix" WINEARCH=win64
export WINEDEBUG=-all                    # Wine's own diagnostics would bury the test output
export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko installer dialogs in a new prefix

xvfb_pid=
display_file=$(mktemp)
stop() {
  # Only what this script started: the Wine server of its own prefix and its own X server.
  wineserver -k 2>/dev/null || true
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -f "$display_file"
}
trap stop EXIT
trap 'exit 130' INT TERM HUP  # through the EXIT trap, so nothing is left running

# -displayfd: Xvfb takes the first free display number itself and writes it once it is ready.
# Wine's desktop takes this screen's size, also for windows on other displays: as large as the
# screens of the live window's check (tests/live/live_window.cpp), so its window is not shrunk.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$display_file" 2>"$win/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$display_file" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$win/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
[ -s "$display_file" ] || { echo "Xvfb gave no display number" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$display_file")"
echo "Xvfb on display $DISPLAY"

# One Wine server for the whole run: each test program then starts in well under a second.
mkdir -p "$WINEPREFIX"
wineserver -p
# Starting the prefix (creating it on the first run) starts Wine's background services too. They
# keep the standard output and error they were started with, which therefore must not be a pipe
# that ctest or a test waits on.
[ -f "$WINEPREFIX/system.reg" ] || echo "Creating the Wine prefix $WINEPREFIX"
wineboot --init >"$win/wineboot.log" 2>&1

(cd "$win" && ctest --output-on-failure -j 2)
