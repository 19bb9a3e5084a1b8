# What the real-window scripts share; sourced, never run.
#
# e2e_in_xvfb "$0" ARGS...  skips (77) when the X tools are missing, otherwise
#                           runs the script again inside a new 1024 x 768 Xvfb
#                           display, unless it already runs inside one.
# fresh_home NAME [DIR...]  a new game directory in $home, made VINDRAL_HOME; when
#                           the script ends the game's log is kept as
#                           $out/NAME-application.log and home and the DIRs go.
# fail TEXT                 says FAIL: TEXT, stops the game in $pid, ends the script.
# shot NAME                 a screenshot into $out.
# pixel NAME X Y            the colour of a screenshot's pixel as "r,g,b".
# wait_window [TITLE]       until a window with the title shows (the game's by default).
# wait_ready LOG            until the game's log (-debug 1, begun anew at each
#                           start) says its start is over and the shelf is up (a
#                           first start also puts the sample boxes on it); fails
#                           after a minute and a half.
# dialog_of PID             the largest visible window of the process that is not
#                           the game's own (a desktop dialog; tooltips are smaller).
# choose_file PID PATH      the desktop's file dialog of the game PID (opened a
#                           moment before) takes PATH typed into its location
#                           field, then Return; fails when there is no dialog.
# hand_over GAME BOX       a second start hands the box to the running game; fails
#                           when that start does not end by itself (it must never
#                           become a second game).
# screen_of WxH             a new Xvfb server of that size (the one before it goes)
#                           becomes $DISPLAY; its process is $xpid, gone by itself
#                           after ten minutes at the latest.
# drag BX BY TX TY        presses the left button at (BX, BY), moves to (TX, TY)
#                           in eight steps and lets go there.
# close_game PID LOG        SIGTERM, a clean exit and equal memory counts in the log;
#                           sets $blocks to the count.

E2E_TITLE="Vindral Fernway Edition"

e2e_in_xvfb() {
  local tool
  for tool in xvfb-run xdotool import convert; do
    if ! command -v "$tool" >/dev/null; then
      echo "SKIP: $tool is not installed (Xvfb, xdotool and ImageMagick are needed)"
      exit 77
    fi
  done
  if [ "${E2E_INSIDE:-}" != 1 ]; then
    E2E_INSIDE=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$@"
  fi
  # The game's sanitizer build: the X and GL drivers' own leftovers would drown
  # the leak report; the game's own blocks are checked by its counts instead.
  export SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0
  unset SDL_VIDEODRIVER VINDRAL_DIALOG_ANSWERS
}

fresh_home() {
  local name=$1
  shift
  home=$(mktemp -d)
  export VINDRAL_HOME=$home
  # shellcheck disable=SC2064  # the names are fixed now, the log is copied at the end
  trap "cp '$home/application.log' '$out/$name-application.log' 2>/dev/null || true; rm -rf '$home' $*" EXIT
}

fail() {
  echo "FAIL: $*"
  kill "${pid:-}" 2>/dev/null || true
  exit 1
}

shot() { import -window root "$out/$1"; }

pixel() { convert "$out/$1" -format "%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]" -crop "1x1+$2+$3" info:; }

wait_window() {
  local _
  for _ in $(seq 1 100); do
    xdotool search --onlyvisible --name "${1:-$E2E_TITLE}" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

wait_ready() {
  local _
  for _ in $(seq 1 900); do
    grep -q "^kernel_init: the game is ready" "$1" 2>/dev/null && { sleep 0.5; return 0; }
    sleep 0.1
  done
  echo "FAIL: the game did not finish starting"
  exit 1
}

dialog_of() {
  local w size best=0 found=""
  for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
    [ "$(xdotool getwindowname "$w")" = "$E2E_TITLE" ] && continue
    size=$(xdotool getwindowgeometry "$w" | awk '/Geometry/ {split($2, s, "x"); print s[1] * s[2]}')
    if [ "${size:-0}" -gt "$best" ]; then best=$size; found=$w; fi
  done
  echo "$found"
}

choose_file() {
  local dialog
  dialog=$(dialog_of "$1")
  [ -n "$dialog" ] || fail "no file dialog"
  # With no window manager the dialog is given the keyboard by hand.
  xdotool windowfocus --sync "$dialog"
  xdotool key --window "$dialog" ctrl+l
  sleep 0.5
  xdotool type --window "$dialog" --delay 30 "$2"
  sleep 0.5
  xdotool key --window "$dialog" Return
}

hand_over() {
  local code=0
  timeout 60 "$1" "$2" || code=$?
  [ "$code" != 124 ] || { echo "FAIL: the second start did not hand $2 over and end"; exit 1; }
}

close_game() {
  local code=0 get free
  kill -TERM "$1"
  wait "$1" || code=$?
  [ "$code" = 0 ] || { echo "FAIL: exit code $code"; exit 1; }
  get=$(sed -n 's/^io_mem_done: ngetmem = //p' "$2")
  free=$(sed -n 's/^io_mem_done: nfreemem = //p' "$2")
  [ -n "$get" ] && [ "$get" = "$free" ] || { echo "FAIL: counts $get / $free"; exit 1; }
  blocks=$get
}

drag() {
  local i
  xdotool mousemove "$1" "$2" mousedown 1
  sleep 0.4
  for i in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $(($1 + ($3 - $1) * i / 8)) $(($2 + ($4 - $2) * i / 8))
    sleep 0.1
  done
  sleep 0.3
  xdotool mouseup 1
  sleep 1
}

xpid=""
screen_of() {
  local d="" numfile
  [ -z "$xpid" ] || { kill "$xpid" 2>/dev/null || true; wait "$xpid" 2>/dev/null || true; }
  numfile=$(mktemp)
  # The server picks a free display number itself and writes it once it takes
  # connections, so two scripts starting servers at once never share one.
  # Bounded in time, so a server left behind by a failure goes by itself.
  timeout 900 Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp 3>"$numfile" >/dev/null 2>&1 &
  xpid=$!
  for _ in $(seq 1 100); do
    d=$(tr -dc 0-9 <"$numfile")
    [ -n "$d" ] && break
    kill -0 "$xpid" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$numfile"
  [ -n "$d" ] || fail "no X server of $1"
  export DISPLAY=":$d"
}
