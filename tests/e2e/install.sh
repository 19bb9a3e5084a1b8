#!/usr/bin/env bash
# The game as a player installs it: `cmake --install` into a temporary prefix,
# the prefix made read-only, then the installed game started with a new game
# directory. It must find its shipped files under the prefix, put the sample
# boxes on the shelf and close cleanly; with Xvfb at hand the installed game is
# also played in a real window (playroom.sh).
# Usage: install.sh <build dir> <output dir for screenshots>
set -euo pipefail
build=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
prefix=$(mktemp -d)
home=$(mktemp -d)
trap 'chmod -R u+w "$prefix"; rm -rf "$prefix" "$home"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "FAIL: $*"; exit 1; }
share=$prefix/share
for f in bin/vindral share/vindral/data.pck share/vindral/sfiles/ml/vindral.html \
         share/applications/vindral.desktop share/mime/packages/vindral-box.xml \
         share/icons/hicolor/48x48/apps/vindral.png share/icons/hicolor/256x256/apps/vindral.png; do
  [ -e "$prefix/$f" ] || fail "$f is not installed"
done
ls "$share/vindral/samples/"*.pzl >/dev/null 2>&1 || fail "no sample boxes installed"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$share/applications/vindral.desktop" || fail "the desktop entry is not valid"
fi
grep -q '^MimeType=application/x-vindral-box;' "$share/applications/vindral.desktop" || fail "no box type in the entry"
grep -q 'pattern="\*.pzl"' "$share/mime/packages/vindral-box.xml" || fail "no .pzl pattern"
chmod -R a-w "$prefix"

# Headless: the installed game comes up, fills the new shelf, closes on SIGTERM.
(
  unset VINDRAL_DATA_DIR
  export VINDRAL_HOME=$home SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0
  "$prefix/bin/vindral" -window 800x600 -debug 1 &
  pid=$!
  for _ in $(seq 1 100); do
    grep -q "Initializing Play Room\|store_room" "$home/application.log" 2>/dev/null && break
    sleep 0.1
  done
  sleep 2
  kill -TERM "$pid"
  code=0
  wait "$pid" || code=$?
  [ "$code" = 0 ] || fail "the installed game ended with $code"
)
n=$(ls "$home/puzzles/"*.pzl 2>/dev/null | wc -l)
[ "$n" -ge 8 ] || fail "only $n sample boxes on the new shelf"
get=$(sed -n 's/^io_mem_done: ngetmem = //p' "$home/application.log")
free=$(sed -n 's/^io_mem_done: nfreemem = //p' "$home/application.log")
[ -n "$get" ] && [ "$get" = "$free" ] || fail "counts $get / $free"
echo "PASS: installed, read-only prefix, $n sample boxes, $get blocks given and freed"

# In a real window, when Xvfb is there.
code=0
env -u VINDRAL_DATA_DIR "$here/playroom.sh" "$prefix/bin/vindral" "$out/installed" || code=$?
[ "$code" = 77 ] && { echo "(no real-window run: Xvfb is missing)"; exit 0; }
exit "$code"
