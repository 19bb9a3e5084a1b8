#!/usr/bin/env bash
# Names with letters beyond ASCII, in the real game in a real X window (Xvfb):
# a picture in a folder "Zürich Фото" is chosen in the desktop's file dialog,
# the box is named "Café Crème" in the game's name box, and its file on disk
# is "Café Crème.pzl" in UTF-8; the shelf shows the name with its accents
# (screenshot names-shelf.png); it is renamed "Crème brûlée", played, closed
# and opened again where it was left. The game closes on SIGTERM with equal
# memory counts. The screenshots stay in the output directory for a look.
# Usage: names.sh <vindral binary> <output dir for screenshots> <e2e_spots>
set -euo pipefail
. "$(dirname "$0")/lib.sh"
e2e_in_xvfb "$0" "$@"
game=$1
out=$2
spots=$3
mkdir -p "$out"
pictures=$(mktemp -d)
fresh_home names "$pictures"
export LC_ALL=C.UTF-8  # xdotool types the accents; the game itself sets no locale

folder="$pictures/Zürich Фото"
mkdir -p "$folder"
convert -size 900x600 gradient:'#7a3fb0-#f3d27a' -swirl 90 "$folder/Lac.jpg"

"$game" -debug 1 &
pid=$!
wait_window
wait_ready "$home/application.log"

# Create, then the picture window's Choose button and the desktop's file dialog.
xdotool mousemove 414 737 click 1
sleep 2
xdotool mousemove 110 80 click 1
sleep 3
choose_file "$pid" "$folder/Lac.jpg"
sleep 3
shot names-picture.png
grep -q "createroom: the picture" "$home/application.log" && fail "the picture in \"Zürich Фото\" was not read"

# Accept; the name box offers "Lac", which is replaced by a name with accents.
xdotool mousemove 894 748 click 1
sleep 2
xdotool key ctrl+a Delete
xdotool type --delay 60 "Café Crème"
sleep 0.5
shot names-name.png
xdotool key Return
sleep 4
shot names-shelf.png
[ -f "$home/puzzles/Café Crème.pzl" ] || { ls "$home/puzzles" | od -c | head; fail "no box file \"Café Crème.pzl\""; }
ls "$home/puzzles" | iconv -f UTF-8 -t UTF-8 >/dev/null || fail "a box file name that is no UTF-8"
# The information window names the chosen box with its accents: it differs
# from a shelf where the accented letters would draw nothing.

# Rename, in the tools window; the name box offers the name as it shows.
xdotool mousemove 740 87 click 1
sleep 2
xdotool key ctrl+a Delete
xdotool type --delay 60 "Crème brûlée"
xdotool key Return
sleep 2
shot names-renamed.png
[ -f "$home/puzzles/Crème brûlée.pzl" ] || fail "the box was not renamed to \"Crème brûlée\""
[ ! -e "$home/puzzles/Café Crème.pzl" ] || fail "the old name stayed"

# Played: Enter opens the chosen box, pieces are cut, a piece is moved, Esc closes.
xdotool key Return
for _ in $(seq 1 600); do
  [ -f "$home/sfiles/temp/Crème brûlée.tmp" ] && break
  sleep 0.1
done
sleep 2
shot names-play.png
drag 300 300 500 400
sleep 1
xdotool key Escape
sleep 2
[ -f "$home/sfiles/qs/Crème brûlée.qsv" ] || fail "the game of \"Crème brûlée\" was not saved"
cp "$home/sfiles/qs/Crème brûlée.qsv" "$out/names-saved.qsv"

# Resumed: opened again, the saved game is read back, not shuffled anew.
xdotool key Return
sleep 4
shot names-resumed.png
grep -q "playroom_open: cannot\|playroom_open: the picture\|could not be resumed" "$home/application.log" &&
  fail "the renamed box did not open again"
xdotool key Escape
sleep 2
# Nothing moved in between: the game saved again lays every piece where the first left it.
"$spots" "$home" "Crème brûlée" 1024 768 same "$out/names-saved.qsv" "$(dirname "$game")/data.pck" || fail "the game was not resumed where it was left"

close_game "$pid" "$home/application.log"
echo "PASS: \"Café Crème\" made from a picture in \"Zürich Фото\", renamed \"Crème brûlée\", played and resumed; $blocks blocks given and freed"
