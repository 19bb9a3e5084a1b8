#!/usr/bin/env bash
# Showing a frame and what the shelf holds in memory, in real X windows
# (Xvfb): bench_present at 1920 x 1080 and at 3840 x 2160, then the game's
# shelf under each video driver, its resident memory and how much of it is
# the software OpenGL stack (Mesa's and LLVM's libraries).
# Usage: bench/present.sh <build dir>
set -euo pipefail
. "$(dirname "$0")/../tests/e2e/lib.sh"  # screen_of, wait_ready
build=$(cd "${1:-build}" && pwd)
unset SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy

trap '[ -z "$xpid" ] || kill "$xpid" 2>/dev/null || true' EXIT

for size in 1920x1080 3840x2160; do
  screen_of "$size"
  echo "== $size"
  "$build/bench/bench_present" --benchmark_counters_tabular=true
done

# The shelf's memory: the game started, ready, then its mappings read.
screen_of 1920x1080
for driver in 1 0; do
  home=$(mktemp -d)
  VINDRAL_HOME=$home "$build/kernel/vindral" -debug 1 -videodriver "$driver" &
  pid=$!
  wait_ready "$home/application.log"
  sleep 2
  rss=$(awk '/^Rss:/ {s += $2} END {print s}' "/proc/$pid/smaps")
  gl=$(awk '/^[0-9a-f]+-[0-9a-f]+ / {lib = ($6 ~ /LLVM|dri|swrast|libGL|glapi|gallium/)} lib && /^Rss:/ {s += $2} END {print s + 0}' "/proc/$pid/smaps")
  echo "shelf, -videodriver $driver: resident $((rss / 1024)) MB, of which OpenGL and LLVM $((gl / 1024)) MB"
  kill -TERM "$pid"
  wait "$pid" || true
  rm -rf "$home"
done
