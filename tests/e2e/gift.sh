#!/usr/bin/env bash
# A present made in the real game in a real X window (Xvfb), the way a player
# makes one: a box chosen on the shelf, Present, the present's name typed over
# the box's, Save, the file named in the desktop's own save dialog; the file
# that comes out is then played on a machine without the game (present.sh).
# Usage: gift.sh <vindral binary> <present.sh> <data dir of the build> <output dir for screenshots>
set -euo pipefail
. "$(dirname "$0")/lib.sh"
e2e_in_xvfb "$0" "$@"
game=$1
play=$2
data=$3
out=$4
mkdir -p "$out"
presents=$(mktemp -d)
fresh_home gift "$presents"

"$game" -debug 1 &
pid=$!
wait_window
wait_ready "$home/application.log"  # past the splash: the shelf
# The box handed over is the chosen one; Present in the command strip of a 1024 x 768 screen.
hand_over "$game" "$home/puzzles/Harbour at Dusk.pzl"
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
dialog=$(dialog_of "$pid")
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
[ -x "$presents/For You" ] || fail "no present was saved"
# The game says where the present went; Enter closes its message.
shot gift-saved.png
xdotool key Return
sleep 1
shot gift-shelf.png

close_game "$pid" "$home/application.log"
echo "PASS: the game saved the present \"For You\"; $blocks blocks given and freed"
"$play" - "$data" "$out/gift-played" "$presents/For You"
