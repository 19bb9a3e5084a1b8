#!/usr/bin/env bash
# A present made in the real game in a real X window (Xvfb), the way a player
# makes one: a box chosen on the shelf, Present, the present's name typed over
# the box's, Save, the file named in the desktop's own save dialog; the file
# that comes out is then played on a machine without the game (present.sh).
# Usage: gift.sh <vindral binary> <present.sh> <data dir of the build> <output dir for screenshots>
set -euo pipefail
if [ "${1:-}" = "--inside" ]; then inside=1; shift; else inside=0; fi
game=$1
play=$2
data=$3
out=$4
if ! command -v xvfb-run >/dev/null || ! command -v xdotool >/dev/null || ! command -v import >/dev/null; then
  echo "SKIP: Xvfb, xdotool or ImageMagick is not installed"
  exit 77
fi
mkdir -p "$out"
if [ $inside = 0 ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" --inside "$game" "$play" "$data" "$out"
fi
home=$(mktemp -d)
presents=$(mktemp -d)
trap 'cp "$home/application.log" "$out/gift-application.log" 2>/dev/null || true; rm -rf "$home" "$presents"' EXIT
export VINDRAL_HOME=$home SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0
unset SDL_VIDEODRIVER VINDRAL_DIALOG_ANSWERS

shot() { import -window root "$out/$1"; }
fail() { echo "FAIL: $*"; kill "$pid" 2>/dev/null || true; exit 1; }

"$game" -debug 1 &
pid=$!
for _ in $(seq 1 100); do
  xdotool search --onlyvisible --name "Vindral Fernway Edition" >/dev/null 2>&1 && break
  sleep 0.1
done
sleep 6  # past the splash: the shelf
# The box handed over is the chosen one; Present in the command strip of a 1024 x 768 screen.
"$game" "$home/puzzles/Harbour at Dusk.pzl" || true
sleep 1
xdotool mousemove 485 737 click 1
sleep 2
# The name field holds the box's name, chosen: typing replaces it.
xdotool type --delay 20 "For You"
sleep 0.5
shot gift-dialog.png
# Save; the desktop's save dialog opens with the name ready to change.
xdotool mousemove 531 508 click 1
sleep 3
dialog=""
best=0
for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
  [ "$(xdotool getwindowname "$w")" = "Vindral Fernway Edition" ] && continue
  size=$(xdotool getwindowgeometry "$w" | awk '/Geometry/ {split($2, s, "x"); print s[1] * s[2]}')
  if [ "${size:-0}" -gt "$best" ]; then best=$size; dialog=$w; fi  # not a tooltip
done
[ -n "$dialog" ] || fail "no save dialog"
xdotool windowfocus --sync "$dialog"
shot gift-save-dialog.png
xdotool key --window "$dialog" ctrl+a
xdotool type --window "$dialog" --delay 20 "$presents/For You"
sleep 0.5
xdotool key --window "$dialog" Return
for _ in $(seq 1 200); do
  [ -x "$presents/For You" ] && break
  sleep 0.1
done
sleep 1
shot gift-shelf.png
[ -x "$presents/For You" ] || fail "no present was saved"

kill -TERM "$pid"
code=0
wait "$pid" || code=$?
[ "$code" = 0 ] || { echo "FAIL: exit code $code"; exit 1; }
get=$(sed -n 's/^io_mem_done: ngetmem = //p' "$home/application.log")
free=$(sed -n 's/^io_mem_done: nfreemem = //p' "$home/application.log")
[ -n "$get" ] && [ "$get" = "$free" ] || { echo "FAIL: counts $get / $free"; exit 1; }
echo "PASS: the game saved the present \"For You\"; $get blocks given and freed"
"$play" - "$data" "$out/gift-played" "$presents/For You"
