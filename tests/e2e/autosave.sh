#!/usr/bin/env bash
# A game that dies does not lose the sitting: in a real window (Xvfb) two
# neighbours are carried together until they snap, the game is killed with
# SIGKILL seventy seconds later without ever leaving the table, and the saved
# game it left must hold the join. Started again, the game opens the box with
# the pieces where they were joined.
# Usage: autosave.sh <vindral binary> <output dir for screenshots> <e2e_spots>
set -euo pipefail
. "$(dirname "$0")/lib.sh"
e2e_in_xvfb "$0" "$@"
game=$1
out=$2
spots=$3
pack="$(dirname "$game")/data.pck"
mkdir -p "$out"
fresh_home autosave

start_game() {
  "$game" -debug 1 &
  pid=$!
  wait_window || fail "no game window"
  wait_ready "$home/application.log"
}
open_box() {
  hand_over "$game" "$home/puzzles/$box"
  sleep 1
  xdotool key Return
  sleep 3
}

start_game
box=$(ls "$home/puzzles" | grep -m 1 '\.pzl$' || true)
[ -n "$box" ] || fail "no sample box on the shelf"
name=${box%.pzl}
# A first visit deals the game and saves it on the way out; the second one plays.
open_box
xdotool key Escape
sleep 2
plan=$("$spots" "$home" "$name" 1024 768 pick) || fail "no pieces to snap"
read -r a b bx by tx ty _ <<<"$plan"
echo "snapping piece $b onto piece $a"
open_box
drag "$bx" "$by" "$tx" "$ty"
shot autosave-joined.png
sleep 70
kill -KILL "$pid"
wait "$pid" 2>/dev/null || true
"$spots" "$home" "$name" 1024 768 groups "$pack" || fail "the join was not saved before the game died"

start_game
open_box
shot autosave-resumed.png
xdotool key Escape
sleep 2
close_game "$pid" "$home/application.log"
"$spots" "$home" "$name" 1024 768 groups "$pack" || fail "the resumed game lost the join"
echo "PASS: a join made seventy seconds before a SIGKILL was there after the restart"
