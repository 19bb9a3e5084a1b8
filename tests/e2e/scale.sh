#!/usr/bin/env bash
# The whole-number screen scale in real X windows (Xvfb): the game started
# full screen on 1920 x 1080 works pixel for pixel, on 3840 x 2160 it works on
# 1920 x 1080 shown twice as large, through the window surface and without
# OpenGL. The title strip must come out twice as
# tall in the screenshot of the large screen, the shelf must be the small
# screen's shelf enlarged pixel for pixel, and a double click on a box (at the
# large screen's pixels) must still open it: the saved game left by Esc shows
# it was played.
# Usage: scale.sh <vindral binary> <output dir for screenshots>
set -euo pipefail
. "$(dirname "$0")/lib.sh"
e2e_in_xvfb "$0" "$@"
game=$1
out=$2
mkdir -p "$out"
fresh_home scale

# Rows at the top of a screenshot, down column X, that have the colour of its
# top row's pixel below the strip's edge: the strip's height in that picture.
strip_height() {
  convert "$out/$1" -crop "1x200+$2+0" -depth 8 txt:- |
    awk -F'[ ,:]+' 'NR > 1 {print $2, $NF}' |
    awk 'NR == 1 {first = $2} NR > 1 && $2 != first && !done {print $1; done = 1}'
}

start() {
  rm -f "$home/application.log"  # the last start's ready line must not count
  "$game" -debug 1 &
  pid=$!
  wait_window || fail "no game window"
  wait_ready "$home/application.log"
}

# --- 1920 x 1080: one pixel of the game is one pixel of the screen.
screen_of 1920x1080
start
grep -q "shown .* times enlarged" "$home/application.log" && fail "the frame was enlarged on 1920 x 1080"
# The window surface shows the game by default, without any OpenGL.
grep -q "^video driver: Windows" "$home/application.log" || fail "the game does not show through the window surface"
grep -qi "libLLVM\|_dri\.so\|libGLX_mesa" "/proc/$pid/maps" && fail "the game loaded OpenGL"
shot scale-1920.png
close_game "$pid" "$home/application.log"

# --- 3840 x 2160: the same shelf, twice as large.
screen_of 3840x2160
start
grep -q "io_app_open: frame 1920 x 1080 shown 2 times enlarged" "$home/application.log" ||
  fail "the frame was not enlarged twice on 3840 x 2160"
shot scale-3840.png

# The title strip, measured down the same column of the screen in both pictures.
small=$(strip_height scale-1920.png 1500)
large=$(strip_height scale-3840.png 3000)
echo "title strip: $small rows on 1920 x 1080, $large rows on 3840 x 2160"
[ -n "$small" ] && [ "$small" -gt 4 ] || fail "no title strip found on 1920 x 1080"
[ "$large" = $((2 * small)) ] || fail "the title strip is $large rows tall on 3840 x 2160, not twice $small"
# The strip itself is the small screen's, every pixel doubled.
convert "$out/scale-3840.png" -sample 50% "$out/scale-3840-half.png"
differ=$(compare -metric AE "$out/scale-1920.png[1920x$small+0+0]" "$out/scale-3840-half.png[1920x$small+0+0]" null: 2>&1 || true)
[ "$differ" = 0 ] || fail "the title strip on 3840 x 2160 is not the small screen's enlarged ($differ pixels differ)"

# A double click on the first box of the shelf, at the large screen's pixels.
name=$(awk -F= '/^\[/ {s = $0} s == "[BOXNAMES]" && $1 == "0" {print $2}' "$home/sfiles/config.ini")
read -r bx by <<<"$(awk -F= '/^\[/ {s = $0} s == "[BOXPOSS]" && $1 == "0" {print $2}' "$home/sfiles/config.ini")"
[ -n "$name" ] && [ -n "$by" ] || fail "no box on the shelf"
x=$((2 * (bx + 40)))
y=$((2 * (by + 40)))
echo "double click on $name at $x, $y"
xdotool mousemove "$x" "$y"
sleep 0.5
xdotool click --repeat 2 --delay 120 1
sleep 4
shot scale-3840-open.png
xdotool key Escape
sleep 2
[ -f "$home/sfiles/qs/$name.qsv" ] || fail "the double click did not open $name (no saved game after Esc)"
close_game "$pid" "$home/application.log"
kill "$xpid" 2>/dev/null || true
echo "PASS: the title strip is $small rows on 1920 x 1080 and $large on 3840 x 2160; a double click opened $name"
