#!/usr/bin/env bash
# A present played on a machine without the game: a sample box is packed into
# a present, which is run under Xvfb with an empty home, no game directory and
# no data directory. The puzzle puts itself together (a switch of the player
# for tests), the message of the present is shown, the link's banner comes
# up, Esc leaves, and the present removes everything it unpacked.
# Usage: present.sh <e2e_mkpresent> <data dir of the build> <output dir for screenshots> [present]
# With a present given (one the game built), that one is played instead.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
e2e_in_xvfb "$0" "$@"
make=$1
data=$2
out=$3
given=${4:-}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/tmp"

box="$data/samples/Harbour at Dusk.pzl"
if [ -n "$given" ]; then
  cp "$given" "$work/For You"
else
  VINDRAL_DATA_DIR=$data VINDRAL_HOME=$work/maker "$make" "$box" "$work/For You" "For You" \
    "Dear friend,
this one is for you." https://www.vindral.example/
fi
[ -x "$work/For You" ] || { echo "FAIL: no present was made"; exit 1; }

# Nothing of the game is reachable: a clean environment and an empty home.
env -i PATH=/usr/bin:/bin HOME="$work/home" DISPLAY="$DISPLAY" XAUTHORITY="${XAUTHORITY:-}" \
  TMPDIR="$work/tmp" SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 VINDRAL_PRESENT_SOLVE=1 \
  "$work/For You" -debug 2 2>"$out/present.log" &
pid=$!
wait_window "For You"
sleep 5
shot present-finished.png
grep -q "present: the puzzle is complete" "$out/present.log" && {
  echo "FAIL: the puzzle was complete before its message was answered"
  kill "$pid"
  exit 1
}
ls "$work/tmp" | grep -q . || { echo "FAIL: the present unpacked nothing"; kill "$pid"; exit 1; }
# The message answered, the banner with the link shows.
xdotool key Return
sleep 2
shot present-banner.png
grep -q "present: the puzzle is complete" "$out/present.log" || {
  echo "FAIL: the puzzle did not come together"
  kill "$pid"
  exit 1
}
xdotool key Escape
code=0
for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
wait "$pid" || code=$?
[ "$code" = 0 ] || { echo "FAIL: exit code $code"; cat "$out/present.log"; exit 1; }
[ -z "$(ls -A "$work/tmp")" ] || { echo "FAIL: the present left files behind: $(ls "$work/tmp")"; exit 1; }
[ -z "$(ls -A "$work/home")" ] || { echo "FAIL: the present wrote into the home: $(ls -A "$work/home")"; exit 1; }
get=$(sed -n 's/^io_mem_done: ngetmem = //p' "$out/present.log")
free=$(sed -n 's/^io_mem_done: nfreemem = //p' "$out/present.log")
[ -n "$get" ] && [ "$get" = "$free" ] || { echo "FAIL: counts $get / $free"; exit 1; }
echo "PASS: the present was played to the end and cleaned up after itself; $get blocks given and freed"
