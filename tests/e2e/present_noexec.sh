#!/usr/bin/env bash
# A present on a machine whose temporary folder forbids running programs (a
# tmpfs mounted "noexec", in a mount namespace of its own): the present starts
# from the user's runtime folder, else from the cache folder, and cleans up
# after itself there; when every folder forbids it, the present says so and
# names the folders it tried. Needs root for the mounts (skips otherwise).
# Usage: present_noexec.sh <e2e_mkpresent> <data dir of the build> <output dir for screenshots>
set -euo pipefail
. "$(dirname "$0")/lib.sh"
if [ "$(id -u)" != 0 ] || ! command -v unshare >/dev/null; then
  echo "SKIP: the noexec folders need root and unshare"
  exit 77
fi
e2e_in_xvfb "$0" "$@"
make=$1
data=$2
out=$3
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/noexec" "$work/run" "$work/home"
chmod 700 "$work/run"

VINDRAL_DATA_DIR=$data VINDRAL_HOME=$work/maker "$make" "$data/samples/Harbour at Dusk.pzl" "$work/For You" \
  "For You" "Hello" https://www.vindral.example/
[ -x "$work/For You" ] || fail "no present was made"

# Runs the present with TMPDIR on a noexec tmpfs and the given environment
# (more VAR=value words), in the background; its process id in $pid.
present() {
  unshare -m --propagation private sh -c '
    mount -t tmpfs -o noexec,mode=1777 tmpfs "$1/noexec" || exit 3
    mkdir -p "$1/noexec/run" "$1/noexec/cache"
    shift
    exec env "$@"' sh "$work" -i PATH=/usr/bin:/bin HOME="$work/home" DISPLAY="$DISPLAY" \
    XAUTHORITY="${XAUTHORITY:-}" TMPDIR="$work/noexec" SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 \
    "$@" "$work/For You" 2>"$out/present-noexec.log" &
  pid=$!
}

# The present is up from the folder expected, and leaves nothing there when stopped.
plays_from() {
  local where=$1 shot_name=$2
  wait_window "For You" || { cat "$out/present-noexec.log"; fail "the present did not start ($shot_name)"; }
  ls "$where" | grep -q '^present-' || fail "the present did not unpack into $where ($shot_name)"
  sleep 3
  shot "$shot_name"
  [ "$(convert "$out/$shot_name" -format "%[fx:maxima.r+maxima.g+maxima.b]" info:)" != 0 ] ||
    fail "the present's window stayed black ($shot_name)"
  kill -TERM "$pid"
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  wait "$pid" || true
  [ -z "$(ls -A "$where" 2>/dev/null)" ] || fail "the present left files in $where: $(ls -A "$where")"
}

# The runtime folder lets programs run.
present XDG_RUNTIME_DIR="$work/run"
plays_from "$work/run" present-noexec-runtime.png
# No runtime folder: the cache folder in the home, made for the present and gone again.
present
wait_window "For You" || { cat "$out/present-noexec.log"; fail "the present did not start from the cache folder"; }
ls "$work/home/.cache" | grep -q '^present-' || fail "the present did not unpack into the cache folder"
plays_from "$work/home/.cache" present-noexec-cache.png
[ -z "$(ls -A "$work/home")" ] || fail "the present left the cache folder behind: $(ls -A "$work/home")"

# Every folder forbids it: no window, and a message that names them all.
code=0
present XDG_RUNTIME_DIR="$work/noexec/run" XDG_CACHE_HOME="$work/noexec/cache"
wait "$pid" || code=$?
[ "$code" != 0 ] || fail "the present claimed success without a folder to run in"
log=$(cat "$out/present-noexec.log")
for folder in "$work/noexec" "$work/noexec/run" "$work/noexec/cache"; do
  grep -qF "$folder: programs may not run there" <<<"$log" || fail "the message does not name $folder: $log"
done
grep -q "The present cannot start" <<<"$log" || fail "no clear message: $log"
echo "PASS: the present started from the runtime and the cache folders and explained itself where none would do"
