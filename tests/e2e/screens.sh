#!/usr/bin/env bash
# A game carried between screens of different sizes in real X windows (Xvfb):
# a puzzle whose picture fits a 1920 x 1080 screen but must be scaled down on
# 1366 x 768 and 1024 x 768 is played on the large screen until two groups
# are joined, then closed and reopened on each smaller screen and finally on
# the large one again. On every screen the saved game must show every group
# joined without gaps, and at the end every piece must lie where it lay after
# the first screen.
# Usage: screens.sh <vindral binary> <output dir for screenshots> <e2e_spots>
set -euo pipefail
. "$(dirname "$0")/lib.sh"
e2e_in_xvfb "$0" "$@"
game=$1
out=$2
spots=$3
pack="$(dirname "$game")/data.pck"
box=Valley
mkdir -p "$out"
first=$(mktemp)
fresh_home screens "$first"

# Starts the game on the current screen and opens the box.
open_box() {
  "$game" -debug 1 &
  pid=$!
  wait_window || fail "no game window"
  wait_ready "$home/application.log"
  hand_over "$game" "$home/puzzles/$box.pzl"
  sleep 1
  xdotool key Return
  sleep 3
  if grep -q "playroom_open: cannot\|playroom_open: the picture" "$home/application.log"; then
    fail "the box did not open"
  fi
}

# Esc back to the shelf saves the game; Return opens it again.
leave() {
  xdotool key Escape
  sleep 2
}

# Checks the saved game as laid on a screen of W x H.
joined() {
  "$spots" "$home" "$box" "$1" "$2" groups "$pack" || fail "groups with gaps or none at $1 x $2"
}

# --- 1920 x 1080: the picture fits; two pairs of neighbours snapped together.
screen_of 1920x1080
mkdir -p "$home/puzzles" "$home/sfiles"
"$spots" "$home" "$box" 1600 900 make || fail "no box"
open_box
grep -q "playroom_open: picture scaled" "$home/application.log" && fail "the picture was scaled on 1920 x 1080"
shot screens-1920-open.png
for pair in 1 2; do
  leave
  plan=$("$spots" "$home" "$box" 1920 1080 pick) || fail "no pieces to snap"
  read -r a b bx by tx ty _ <<<"$plan"
  echo "snapping piece $b onto piece $a"
  xdotool key Return
  sleep 3
  drag "$bx" "$by" "$tx" "$ty"
done
shot screens-1920-played.png
leave
joined 1920 1080
cp "$home/sfiles/qs/$box.qsv" "$first"
close_game "$pid" "$home/application.log"

# --- smaller screens, where the picture is scaled down, and back.
for size in 1366x768 1024x768 1920x1080; do
  w=${size%x*}
  h=${size#*x}
  screen_of "$size"
  open_box
  shot "screens-$size.png"
  if [ "$w" = 1920 ]; then
    grep -q "playroom_open: picture scaled" "$home/application.log" && fail "the picture was scaled on $size"
  else
    grep -q "playroom_open: picture scaled" "$home/application.log" || fail "the picture was not scaled on $size"
  fi
  leave
  joined "$w" "$h"
  close_game "$pid" "$home/application.log"
done
"$spots" "$home" "$box" 1920 1080 same "$first" "$pack" || fail "pieces moved on the way"
kill "$xpid" 2>/dev/null || true
echo "PASS: $box played on 1920 x 1080, resumed on 1366 x 768 and 1024 x 768 and back with its groups whole"
