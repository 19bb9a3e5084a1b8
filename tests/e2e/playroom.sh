#!/usr/bin/env bash
# A puzzle played in the real game in a real X window (Xvfb): a sample box is
# handed to the running game as a second start would hand it, opened with
# Enter, looked at with the ghost and a larger picture, a piece carried about,
# then the table is left with Esc and the game closed on SIGTERM with equal
# memory counts. The screenshots stay in the output directory for a look.
# With the e2e_spots tool given, the box is opened once more, a piece is turned
# and two neighbours are carried together until they snap, and the saved game
# is read back to see that they did.
# Usage: playroom.sh <vindral binary> <output dir for screenshots> [e2e_spots]
set -euo pipefail
. "$(dirname "$0")/lib.sh"
e2e_in_xvfb "$0" "$@"
game=$1
out=$2
spots=${3:-}
mkdir -p "$out"
fresh_home playroom

"$game" -debug 1 &
pid=$!
wait_window
wait_ready "$home/application.log"  # past the splash: the shelf of sample boxes
box=$(ls "$home/puzzles" | grep -m 1 '\.pzl$' || true)
[ -n "$box" ] || fail "no sample box on the shelf"
# A second start hands the box over; the shelf chooses it, Enter opens it.
hand_over "$game" "$home/puzzles/$box"
sleep 1
xdotool key Return
sleep 3
shot playroom-open.png
if grep -q "playroom_open: cannot\|playroom_open: the picture" "$home/application.log"; then
  fail "the box did not open"
fi

# The ghost under the pieces and the picture window two sizes larger.
xdotool key g KP_Add KP_Add
sleep 1
shot playroom-ghost.png

# A piece picked up where the table differs from the ghost's plain wood, and
# carried: found by looking for piece-coloured pixels away from the panels.
xdotool key g
sleep 1
shot playroom-table.png
bare=$(pixel playroom-table.png 1010 760)
spot=""
for y in 700 640 580 520 460 400; do
  for x in 980 900 820 740 660 580 500 420; do
    if [ "$(pixel playroom-table.png $x $y)" != "$bare" ]; then spot="$x $y"; break 2; fi
  done
done
if [ -n "$spot" ]; then
  set -- $spot
  xdotool mousemove "$1" "$2" click 1
  sleep 0.5
  xdotool mousemove $(( $1 - 60 )) $(( $2 - 40 ))
  sleep 1
  shot playroom-carry.png
  xdotool click 1
  sleep 0.5
fi

# Back to the shelf.
xdotool key Escape
sleep 2
shot playroom-back.png

if [ -n "$spots" ]; then
  name=${box%.pzl}
  plan=$("$spots" "$home" "$name" 1024 768 pick) || fail "no pieces to snap"
  read -r a b bx by tx ty c cx cy <<<"$plan"
  echo "snapping piece $b onto piece $a, turning piece $c"
  xdotool key Return
  sleep 3
  # A quick click picks piece c up to carry; a right click turns it a quarter;
  # the next left click puts it down.
  xdotool mousemove "$cx" "$cy" click 1
  sleep 0.5
  xdotool click 3
  sleep 1.5
  shot playroom-turned.png
  xdotool click 1
  sleep 0.5
  # Piece b dragged, button held, to where it belongs beside piece a.
  drag "$bx" "$by" "$tx" "$ty"
  shot playroom-snapped.png
  xdotool key Escape
  sleep 2
  "$spots" "$home" "$name" 1024 768 check "$a" "$b" "$c" || fail "the pieces did not snap or turn"
fi
close_game "$pid" "$home/application.log"
ls "$home/sfiles/qs/"*.qsv >/dev/null 2>&1 || { echo "FAIL: the game was not saved"; exit 1; }
echo "PASS: $box opened, played${spots:+ (a piece turned, two snapped)}, saved and left; $blocks blocks given and freed"
