#!/usr/bin/env bash
# The real game in a real X window (Xvfb): it opens full screen at the
# display's size, draws, and closes cleanly on SIGTERM with equal memory counts.
# Usage: window.sh <vindral binary> <output dir for screenshots>
set -euo pipefail
if [ "${1:-}" = "--inside" ]; then inside=1; shift; else inside=0; fi
game=$1
out=$2
if ! command -v xvfb-run >/dev/null || ! command -v xdotool >/dev/null; then
  echo "SKIP: Xvfb or xdotool is not installed"
  exit 77
fi
mkdir -p "$out"
if [ $inside = 0 ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" --inside "$game" "$out"
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

run() {
  export VINDRAL_HOME=$home SDL_AUDIODRIVER=dummy
  # In a sanitizer build the X and GL drivers' own leftovers would drown the
  # report; the game's own blocks are checked by its counts below, and the
  # headless tests run the leak checker on all of the game's code.
  export ASAN_OPTIONS=detect_leaks=0
  unset SDL_VIDEODRIVER
  "$game" -debug 1 &
  pid=$!
  wid=""
  for _ in $(seq 1 100); do
    # SDL may make the window twice (once more for the renderer): take a visible one.
    wid=$(xdotool search --onlyvisible --name "Vindral Fernway Edition" 2>/dev/null | tail -n 1 || true)
    [ -n "$wid" ] && break
    sleep 0.1
  done
  [ -n "$wid" ] || { echo "FAIL: no game window"; kill "$pid"; exit 1; }
  sleep 1
  wid=$(xdotool search --onlyvisible --name "Vindral Fernway Edition" | tail -n 1)
  geometry=$(xdotool getwindowgeometry "$wid" | awk '/Geometry/ {print $2}')
  import -window root "$out/window-start.png"
  # Past the splash (at least 4 s): the shelf of sample boxes.
  sleep 5
  import -window root "$out/shelf.png"
  kill -TERM "$pid"
  code=0
  wait "$pid" || code=$?
  echo "geometry=$geometry exit=$code"
  [ "$geometry" = "1024x768" ] || { echo "FAIL: window is $geometry, not the display's 1024x768"; exit 1; }
  [ "$code" = 0 ] || { echo "FAIL: exit code $code"; exit 1; }
  get=$(sed -n 's/^io_mem_done: ngetmem = //p' "$home/application.log")
  free=$(sed -n 's/^io_mem_done: nfreemem = //p' "$home/application.log")
  [ -n "$get" ] && [ "$get" = "$free" ] || { echo "FAIL: counts $get / $free"; exit 1; }
  echo "PASS: full screen, clean close, $get blocks given and freed"
}
run
