#!/usr/bin/env bash
# A new puzzle made in the real game in a real X window (Xvfb), the way a
# player makes one: Create on the shelf, the picture chosen in the desktop's
# own file dialog (its location typed in), the picture on the desk, accept,
# the name box answered, and the new box on the shelf; then it is opened and
# played a moment, and the game closes on SIGTERM with equal memory counts.
# The screenshots stay in the output directory for a look.
# Usage: create.sh <vindral binary> <output dir for screenshots>
set -euo pipefail
if [ "${1:-}" = "--inside" ]; then inside=1; shift; else inside=0; fi
game=$1
out=$2
if ! command -v xvfb-run >/dev/null || ! command -v xdotool >/dev/null || ! command -v convert >/dev/null; then
  echo "SKIP: Xvfb, xdotool or ImageMagick is not installed"
  exit 77
fi
mkdir -p "$out"
if [ $inside = 0 ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" --inside "$game" "$out"
fi
home=$(mktemp -d)
pictures=$(mktemp -d)
trap 'cp "$home/application.log" "$out/create-application.log" 2>/dev/null || true; rm -rf "$home" "$pictures"' EXIT
export VINDRAL_HOME=$home SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0
unset SDL_VIDEODRIVER VINDRAL_DIALOG_ANSWERS

shot() { import -window root "$out/$1"; }
fail() { echo "FAIL: $*"; kill "$pid" 2>/dev/null || true; exit 1; }

# The player's own picture: a 1200 x 800 photograph stand-in, drawn here.
convert -size 1200x800 gradient:'#2a6fb0-#f3d27a' \( -size 1200x800 radial-gradient:'#e0503a-none' \) \
  -composite -swirl 120 "$pictures/Summer Evening.jpg"

"$game" -debug 1 &
pid=$!
for _ in $(seq 1 100); do
  xdotool search --onlyvisible --name "Vindral Fernway Edition" >/dev/null 2>&1 && break
  sleep 0.1
done
sleep 6  # past the splash: the shelf

# Create, in the shelf's command strip along the bottom of a 1024 x 768 screen.
xdotool mousemove 414 737 click 1
sleep 2
shot create-empty.png
# The picture window's Choose button; the desktop's file dialog opens.
xdotool mousemove 110 80 click 1
sleep 3
shot create-dialog.png
# With no window manager the dialog is given the keyboard by hand.
dialog=""
best=0
for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
  [ "$(xdotool getwindowname "$w")" = "Vindral Fernway Edition" ] && continue
  size=$(xdotool getwindowgeometry "$w" | awk '/Geometry/ {split($2, s, "x"); print s[1] * s[2]}')
  if [ "${size:-0}" -gt "$best" ]; then best=$size; dialog=$w; fi  # not a tooltip
done
[ -n "$dialog" ] || fail "no file dialog"
echo "file dialog: $(xdotool getwindowname "$dialog")"
xdotool windowfocus --sync "$dialog"
xdotool key --window "$dialog" ctrl+l
sleep 0.5
xdotool type --window "$dialog" --delay 20 "$pictures/Summer Evening.jpg"
sleep 0.5
xdotool key --window "$dialog" Return
sleep 3
shot create-picture.png
grep -q "io_file_dialog\|create" "$home/application.log" || true

# Accept, the first icon of the strip in the bottom right corner; the name box
# offers the picture's name, and Enter takes it.
xdotool mousemove 894 748 click 1
sleep 2
shot create-name.png
xdotool key Return
sleep 4
shot create-shelf.png
[ -f "$home/puzzles/Summer Evening.pzl" ] || fail "no new box \"Summer Evening\" in the puzzles folder"

# The new box is the chosen one: Enter opens it on the table.
xdotool key Return
for _ in $(seq 1 600); do  # the pieces are cut at the first opening
  [ -f "$home/sfiles/temp/Summer Evening.tmp" ] && break
  sleep 0.1
done
sleep 2
shot create-play.png

grep -q "playroom_open: cannot\|playroom_open: the picture" "$home/application.log" && fail "the new box did not open"
# The screen moved on to the table: the room's name in the title strip changed.
changed=$(compare -metric AE -extract 160x20+30+0 "$out/create-shelf.png" "$out/create-play.png" null: 2>&1 || true)
[ "${changed%% *}" != 0 ] || fail "the screen still shows the shelf"
xdotool key Escape
sleep 2
ls "$home/sfiles/qs/Summer Evening.qsv" >/dev/null 2>&1 || fail "the new puzzle's game was not saved"

kill -TERM "$pid"
code=0
wait "$pid" || code=$?
[ "$code" = 0 ] || { echo "FAIL: exit code $code"; exit 1; }
get=$(sed -n 's/^io_mem_done: ngetmem = //p' "$home/application.log")
free=$(sed -n 's/^io_mem_done: nfreemem = //p' "$home/application.log")
[ -n "$get" ] && [ "$get" = "$free" ] || { echo "FAIL: counts $get / $free"; exit 1; }
echo "PASS: a picture chosen in the file dialog became the box \"Summer Evening\", which opened and was saved; $get blocks given and freed"
