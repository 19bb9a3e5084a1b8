#!/usr/bin/env bash
# Every room's panels on real screens of four sizes (Xvfb): the game is played
# first on 1024 x 768, where the rooms save their window placements, and the
# gallery's view is set to its largest. Then, on 800 x 600 (a window on a
# larger screen), 1024 x 768, 1920 x 1080 and 3840 x 2160 (full screen), the
# shelf, the play room, the gallery and the create room are visited in turn,
# and in each the game's own table of the room's panels (its -debug log) must
# show every panel wholly on the game's screen and below the title strip; on
# the shelf, in the play room and in the create room no two panels overlap,
# nor a panel the create room's preview. The checks are made in the game's
# own screen units, so they hold at any screen scale. Screenshots of every
# room at every size stay in the output directory for a look.
# Usage: panels.sh <vindral binary> <output dir for screenshots>
set -euo pipefail
. "$(dirname "$0")/lib.sh"
e2e_in_xvfb "$0" "$@"
game=$1
out=$2
mkdir -p "$out"
saved=$(mktemp -d)
pictures=$(mktemp -d)
fresh_home panels "$saved" "$pictures"
convert -size 320x240 gradient:'#2a6fb0-#f3d27a' "$pictures/Small.jpg"

start_game() {
  rm -f "$home/application.log"
  "$game" -debug 1 "$@" &
  pid=$!
  wait_window || fail "no game window"
  wait_ready "$home/application.log"
}

# A click at a point of the game's own screen: enlarged by the scale the real
# screen shows it at, moved by where the game's window stands.
click_at() {
  local ox=0 oy=0 X Y
  if [ "$size" = 800x600 ]; then
    eval "$(xdotool search --onlyvisible --name "$E2E_TITLE" getwindowgeometry --shell | grep '^[XY]=')"
    ox=$X oy=$Y
  fi
  xdotool mousemove $(( $1 * scale + ox )) $(( $2 * scale + oy )) click 1
}

# The last table the room logged: "W H TOP", then "panel x y w h shown" and "clear x y w h".
table() {
  awk -v room="$1" '
    $1 == "window_settle:" && $3 == "on" { keep = ($2 == room); if (keep) { n = 0; split($4, s, "x"); head = s[1] " " s[2] " " $6 } next }
    keep && $1 == "window_settle:" && $2 == "panel" { rows[++n] = "panel " $4 " " $5 " " $6 " " $7 " " $9 }
    keep && $1 == "window_settle:" && $2 == "clear" { rows[++n] = "clear " $3 " " $4 " " $5 " " $6 }
    END { if (head == "") exit 1; print head; for (i = 1; i <= n; i++) print rows[i] }' "$home/application.log"
}

# Checks the room's table: whole on screen and below the title strip; with
# "apart", no two shown panels overlap and none lies over a kept-clear rectangle.
check() {
  local room=$1 apart=$2 t
  t=$(table "$room") || fail "$room: the game logged no table of its panels"
  echo "$t" | awk -v room="$room" -v apart="$apart" '
    NR == 1 { W = $1; H = $2; T = $3; next }
    $1 == "panel" && $6 == 1 { n++; x[n] = $2; y[n] = $3; w[n] = $4; h[n] = $5 }
    $1 == "clear" { c++; cx[c] = $2; cy[c] = $3; cw[c] = $4; ch[c] = $5 }
    function meet(ax, ay, aw, ah, bx, by, bw, bh) { return ax < bx + bw && bx < ax + aw && ay < by + bh && by < ay + ah }
    END {
      bad = 0
      for (i = 1; i <= n; i++) {
        if (x[i] < 0 || y[i] < T || x[i] + w[i] > W || y[i] + h[i] > H) {
          printf "%s on %sx%s: panel %s,%s %sx%s is not wholly on the screen below %s\n", room, W, H, x[i], y[i], w[i], h[i], T; bad = 1
        }
        for (j = 1; apart && j < i; j++)
          if (meet(x[i], y[i], w[i], h[i], x[j], y[j], w[j], h[j])) {
            printf "%s on %sx%s: panels %s,%s and %s,%s overlap\n", room, W, H, x[i], y[i], x[j], y[j]; bad = 1
          }
        for (k = 1; apart && k <= c; k++)
          if (meet(x[i], y[i], w[i], h[i], cx[k], cy[k], cw[k], ch[k])) {
            printf "%s on %sx%s: panel %s,%s lies over %s,%s %sx%s\n", room, W, H, x[i], y[i], cx[k], cy[k], cw[k], ch[k]; bad = 1
          }
      }
      if (n == 0) { printf "%s: no panel shown\n", room; bad = 1 }
      exit bad
    }' || fail "$room: panels out of place"
  echo "$room: $(echo "$t" | grep -c '^panel') panels in place on $(echo "$t" | head -1 | cut -d' ' -f1-2 | tr ' ' x)"
}

# --- 1024 x 768: a first start, a box played a moment, the gallery looked
# into; the placements are saved on the way out.
screen_of 1024x768
start_game
box=$(ls "$home/puzzles" | grep -m 1 '\.pzl$' || true)
[ -n "$box" ] || fail "no sample box on the shelf"
# A first start: the information panel explains the shelf. Resting on
# Options in the tools brings its tip below the button within a second.
size=1024x768 scale=1
shot panels-first-start.png
read -r _ tx ty tw _ < <(table shelf | sed -n 4p)
xdotool mousemove $(( tx + tw / 2 )) $(( ty + 78 ))
sleep 0.3
shot panels-tip-before.png
sleep 1.2
shot panels-tip.png
tip=$(compare -metric AE -extract "${tw}x40+${tx}+$(( ty + 92 ))" "$out/panels-tip-before.png" "$out/panels-tip.png" null: 2>&1 || true)
[ "${tip%% *}" != 0 ] || fail "no tip below Options after a second"
xdotool mousemove 5 400
sleep 0.5
hand_over "$game" "$home/puzzles/$box"
sleep 1
xdotool key Return
sleep 4
xdotool key Escape
sleep 2
close_game "$pid" "$home/application.log"
# The gallery's view at its largest, as a player would have left it.
config="$home/sfiles/config.ini"
if grep -q '^\[GALLERYROOM\]' "$config"; then
  sed -i '/^ViewIZoom=/d; /^\[GALLERYROOM\]/a ViewIZoom=4' "$config"
else
  printf '[GALLERYROOM]\nViewIZoom=4\n' >>"$config"
fi
cp -r "$home/." "$saved"

for size in 800x600 1024x768 1920x1080 3840x2160; do
  rm -rf "${home:?}"/* && cp -r "$saved/." "$home"
  if [ "$size" = 800x600 ]; then
    screen_of 1024x768
    start_game -window 800x600
  else
    screen_of "$size"
    start_game
  fi
  # The game's own screen and how much larger the real one shows it.
  read -r W H _ < <(table shelf | head -1)
  scale=1
  [ "$size" = 800x600 ] || scale=$(( ${size%x*} / W ))
  [ "$scale" -ge 1 ] || scale=1
  shot "panels-$size-shelf.png"
  check shelf 1

  hand_over "$game" "$home/puzzles/$box"
  sleep 1
  xdotool key Return
  sleep 4
  shot "panels-$size-play.png"
  check play 1
  xdotool key Escape
  sleep 2

  # Gallery, in the command strip along the bottom (on 1024 x 768 at
  # (558, 736)); the strip is the shelf's first panel.
  read -r _ sx sy sw sh _ < <(table shelf | sed -n 2p)
  click_at $(( sx + 558 - (1024 - sw) / 2 )) $(( sy + 736 - (768 - sh - 16) ))
  sleep 3
  xdotool mousemove 0 0
  sleep 1
  shot "panels-$size-gallery.png"
  check gallery 0
  # Leave, the arrow of the strip in the bottom-right corner.
  click_at $(( W - 80 )) $(( H - 24 ))
  sleep 2

  # Create, beside Play in the strip (on 1024 x 768 at (414, 737)); the
  # picture window's Choose button (30 pixels down, 90 across) brings the
  # desktop's file dialog, and the small picture comes onto the desk.
  click_at $(( sx + 414 - (1024 - sw) / 2 )) $(( sy + 737 - (768 - sh - 16) ))
  sleep 2
  read -r _ px py _ < <(table create | sed -n 3p)
  click_at $(( px + 90 )) $(( py + 30 ))
  sleep 3
  choose_file "$pid" "$pictures/Small.jpg"
  sleep 3
  xdotool mousemove 0 0
  sleep 1
  shot "panels-$size-create.png"
  grep -q "createroom.*Small.jpg.*unreadable" "$home/application.log" && fail "the picture did not come onto the desk"
  check create 1
  close_game "$pid" "$home/application.log"
done
kill "$xpid" 2>/dev/null || true
echo "PASS: every room's panels whole and apart on 800 x 600, 1024 x 768, 1920 x 1080 and 3840 x 2160"
