# Sourced by the scripts that run Windows programs under Wine (test-windows.sh, test-release.sh):
# a private Xvfb display and one Wine server for a prefix, both stopped by wine_session_stop (call
# it from the script's EXIT trap, so nothing is left running, also on failure).
#   wine_session_start <wine prefix> <folder for the logs>
#   wine_session_stop

wine_session_xvfb_pid=

wine_session_start() {
  local logs=$2
  local display_file="$logs/xvfb.display"
  export WINEPREFIX=$1 WINEARCH=win64
  export WINEDEBUG=-all                    # Wine's own diagnostics would bury the test output
  export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko installer dialogs in a new prefix

  # -displayfd: Xvfb takes the first free display number itself and writes it once it is ready.
  # Wine's desktop takes this screen's size, also for windows on other displays: as large as the
  # screens of the live window's check (testbed/live_window.cpp), so its window is not shrunk.
  # -noreset: the server would reset whenever the last Wine program leaves it, and the next one
  # to connect could fall into that reset.
  mkdir -p "$logs"
  : >"$display_file"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$display_file" 2>"$logs/xvfb.log" &
  wine_session_xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    kill -0 "$wine_session_xvfb_pid" 2>/dev/null || { cat "$logs/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }
    sleep 0.1
  done
  [ -s "$display_file" ] || { echo "Xvfb gave no display number" >&2; exit 1; }
  export DISPLAY=":$(head -n 1 "$display_file")"
  echo "Xvfb on display $DISPLAY"

  # One Wine server for the whole run: each program then starts in well under a second.
  mkdir -p "$WINEPREFIX"
  wineserver -p
  # Starting the prefix (creating it on the first run) starts Wine's background services too. They
  # keep the standard output and error they were started with, which therefore must not be a pipe
  # that ctest or a test waits on.
  [ -f "$WINEPREFIX/system.reg" ] || echo "Creating the Wine prefix $WINEPREFIX"
  wineboot --init >"$logs/wineboot.log" 2>&1
}

wine_session_stop() {
  # Only what wine_session_start started: the Wine server of its prefix and its own X server.
  if [ -n "$wine_session_xvfb_pid" ]; then
    wineserver -k 2>/dev/null || true
    kill "$wine_session_xvfb_pid" 2>/dev/null || true
    wait "$wine_session_xvfb_pid" 2>/dev/null || true
    wine_session_xvfb_pid=
  fi
}
