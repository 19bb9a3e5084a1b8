#!/usr/bin/env bash
# The gallery in the real game in a real X window (Xvfb): a sample puzzle is
# marked as finished, its picture brought from the shelf with Display, hung by
# clicking a frame of the walk, the gallery saved on leaving, entered again,
# walked through with the arrow keys and with the mouse held in the view, and
# the game closed on SIGTERM with equal memory counts. The screenshots stay in
# the output directory for a look.
# Usage: gallery.sh <vindral binary> <output dir for screenshots>
set -euo pipefail
. "$(dirname "$0")/lib.sh"
e2e_in_xvfb "$0" "$@"
game=$1
out=$2
mkdir -p "$out"
fresh_home gallery

le32() {
  # shellcheck disable=SC2059
  printf "$(printf '\\%03o\\%03o\\%03o\\%03o' $(( $1 & 255 )) $(( ($1 >> 8) & 255 )) $(( ($1 >> 16) & 255 )) $(( ($1 >> 24) & 255 )))"
}
stop() { close_game "$pid" "$home/application.log"; }

# A first start puts the sample boxes on the shelf.
"$game" -debug 1 &
pid=$!
wait_window
wait_ready "$home/application.log"
stop
box=$(ls "$home/puzzles" | grep -m 1 '\.pzl$' || true)
[ -n "$box" ] || { echo "FAIL: no sample box on the shelf"; exit 1; }
name=${box%.pzl}

# Its saved game says it is finished: the box's identity, then time, date, percentage, pieces.
{
  printf 'QICK'
  dd if="$home/puzzles/$box" bs=1 skip=4 count=16 status=none
  le32 1
  le32 1; le32 4; le32 3725
  le32 2; le32 64; printf '12 December'; head -c 53 /dev/zero
  le32 3; le32 4; le32 100
  le32 4; le32 4; le32 48
} >"$home/sfiles/qs/$name.qsv"

rm -f "$home/application.log"  # the first start's word that it was ready
"$game" -debug 1 &
pid=$!
wait_window
wait_ready "$home/application.log"
# The box handed over is chosen on the shelf; Display in the tools window
# (its place on a 1024 x 768 screen), then OK: the gallery is the first choice.
hand_over "$game" "$home/puzzles/$box"
sleep 1
xdotool mousemove 890 63 click 1
sleep 1
xdotool key Return
sleep 2
shot gallery-new-picture.png

# The walk starts looking at the far wall: the frame right of the view's
# centre (view 568 x 284 at (25, 73)) gets the picture with a click.
fx=335 fy=215
before=$(pixel gallery-new-picture.png $fx $fy)
xdotool mousemove $fx $fy click 1
sleep 1
xdotool mousemove 700 600
sleep 1
shot gallery-hung.png
after=$(pixel gallery-hung.png $fx $fy)
[ "$before" != "$after" ] || { echo "FAIL: the frame at $fx,$fy did not change ($before)"; stop; exit 1; }

# Save and leave (the tick of the strip in the bottom-right corner).
xdotool mousemove 897 744 click 1
sleep 2
shot gallery-left.png
[ "$(head -c 4 "$home/sfiles/gallery.dat" 2>/dev/null)" = "GALL" ] || { echo "FAIL: no gallery file"; stop; exit 1; }

# In again from the main panel: the picture still hangs there.
xdotool mousemove 558 736 click 1
sleep 2
xdotool mousemove 700 600
sleep 1
shot gallery-again.png
[ "$(pixel gallery-again.png $fx $fy)" = "$after" ] || { echo "FAIL: the picture did not come back"; stop; exit 1; }

# A walk with the arrow keys: forward, then a turn to the left.
xdotool keydown Up
sleep 0.8
xdotool keyup Up
sleep 1
xdotool keydown Left
sleep 0.6
xdotool keyup Left
sleep 1.5
shot gallery-walked.png
# Walk mode: the mouse held in the view turns and walks; Esc lets it go.
xdotool key g
sleep 0.5
xdotool mousemove_relative -- -30 -20
sleep 0.5
xdotool mousemove_relative -- 20 -10
sleep 1
shot gallery-walk-mode.png
xdotool key Escape
sleep 0.5
# Leave without saving (the arrow of the strip).
xdotool mousemove 944 744 click 1
sleep 1
stop
echo "PASS: the picture of $name hung, saved, found again and walked past; $blocks blocks given and freed"
