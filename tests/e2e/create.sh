#!/usr/bin/env bash
# A new puzzle made in the real game in a real X window (Xvfb), the way a
# player makes one: Create on the shelf, the picture chosen in the desktop's
# own file dialog (its location typed in), the picture on the desk, accept,
# the name box answered, and the new box on the shelf; then it is opened and
# played a moment, and the game closes on SIGTERM with equal memory counts.
# The screenshots stay in the output directory for a look.
# Usage: create.sh <vindral binary> <output dir for screenshots>
set -euo pipefail
. "$(dirname "$0")/lib.sh"
e2e_in_xvfb "$0" "$@"
game=$1
out=$2
mkdir -p "$out"
pictures=$(mktemp -d)
fresh_home create "$pictures"

# The player's own picture: a 1200 x 800 photograph stand-in, drawn here.
convert -size 1200x800 gradient:'#2a6fb0-#f3d27a' \( -size 1200x800 radial-gradient:'#e0503a-none' \) \
  -composite -swirl 120 "$pictures/Summer Evening.jpg"

"$game" -debug 1 &
pid=$!
wait_window
wait_ready "$home/application.log"  # past the splash: the shelf

# Create, in the shelf's command strip along the bottom of a 1024 x 768 screen.
xdotool mousemove 414 737 click 1
sleep 2
shot create-empty.png
# The picture window's Choose button; the desktop's file dialog opens, and
# with no window manager it is given the keyboard by hand.
xdotool mousemove 110 80 click 1
sleep 3
shot create-dialog.png
dialog=$(dialog_of "$pid")
[ -n "$dialog" ] || fail "no file dialog"
# The dialog belongs to the game's window: the window manager keeps it there.
game_window=$(xdotool search --onlyvisible --name "$E2E_TITLE" | head -1)
xprop -id "$dialog" WM_TRANSIENT_FOR | grep -qi "$(printf '0x%x' "$game_window")\b" ||
  fail "the file dialog does not stand over the game's window: $(xprop -id "$dialog" WM_TRANSIENT_FOR)"
# Moved aside, the dialog uncovers the game, which shows its picture there again.
eval "$(xwininfo -id "$dialog" | awk '/Absolute upper-left X/ {print "dx=" $4} /Absolute upper-left Y/ {print "dy=" $4}
  /Width:/ {print "dw=" $2} /Height:/ {print "dh=" $2}')"
xdotool windowmove "$dialog" 1000 740
sleep 1
shot create-uncovered.png
patch=80x80+$((dx + dw / 2 - 40))+$((dy + dh / 2 - 40))  # the middle of the desk, away from the button
uncovered=$(compare -metric AE -fuzz 8% -extract "$patch" "$out/create-empty.png" "$out/create-uncovered.png" null: 2>&1 || true)
[ "${uncovered%% *}" = 0 ] || fail "where the dialog stood the game's picture is not back ($uncovered pixels differ at $patch)"
xdotool windowmove "$dialog" "$dx" "$dy"
sleep 0.5
xdotool windowfocus --sync "$dialog"
xdotool key --window "$dialog" ctrl+l
sleep 0.5
xdotool type --window "$dialog" --delay 20 "$pictures/Summer Evening.jpg"
sleep 0.5
xdotool key --window "$dialog" Return
sleep 3
shot create-picture.png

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

close_game "$pid" "$home/application.log"
echo "PASS: a picture chosen in the file dialog became the box \"Summer Evening\", which opened and was saved; $blocks blocks given and freed"
