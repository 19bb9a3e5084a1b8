#!/usr/bin/env bash
# The real game in a real X window (Xvfb): it opens full screen at the
# display's size, draws, and closes cleanly on SIGTERM with equal memory counts.
# Usage: window.sh <vindral binary> <output dir for screenshots>
set -euo pipefail
. "$(dirname "$0")/lib.sh"
e2e_in_xvfb "$0" "$@"
game=$1
out=$2
mkdir -p "$out"
fresh_home window

run() {
  "$game" -debug 1 &
  pid=$!
  wait_window || fail "no game window"
  sleep 1
  # SDL may make the window twice (once more for the renderer): take a visible one.
  wid=$(xdotool search --onlyvisible --name "Vindral Fernway Edition" | tail -n 1)
  geometry=$(xdotool getwindowgeometry "$wid" | awk '/Geometry/ {print $2}')
  shot window-start.png
  # Past the splash (at least 4 s): the shelf of sample boxes.
  wait_ready "$home/application.log"
  shot shelf.png
  geometry_ok=1
  [ "$geometry" = "1024x768" ] || geometry_ok=0
  close_game "$pid" "$home/application.log"
  echo "geometry=$geometry"
  [ "$geometry_ok" = 1 ] || { echo "FAIL: window is $geometry, not the display's 1024x768"; exit 1; }
  echo "PASS: full screen, clean close, $blocks blocks given and freed"
}
run
