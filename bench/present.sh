#!/usr/bin/env bash
# Showing a frame and what the shelf holds in memory, in real X windows
# (Xvfb): bench_present at 1920 x 1080 and at 3840 x 2160, then the game's
# shelf under each video driver, its resident memory and how much of it is
# the software OpenGL stack (Mesa's and LLVM's libraries).
# Usage: bench/present.sh <build dir>
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
unset SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy

xpid=""
screen_of() {
  local d
  [ -z "$xpid" ] || { kill "$xpid" 2>/dev/null || true; wait "$xpid" 2>/dev/null || true; }
  for d in $(seq 60 99); do [ -e "/tmp/.X$d-lock" ] || break; done
  timeout 900 Xvfb ":$d" -screen 0 "${1}x24" -nolisten tcp >/dev/null 2>&1 &
  xpid=$!
  export DISPLAY=":$d"
  for _ in $(seq 1 50); do xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.1; done
  echo "no X server of $1"
  exit 1
}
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
  for _ in $(seq 1 900); do
    grep -q "^kernel_init: the game is ready" "$home/application.log" 2>/dev/null && break
    sleep 0.1
  done
  sleep 2
  rss=$(awk '/^Rss:/ {s += $2} END {print s}' "/proc/$pid/smaps")
  gl=$(awk '/^[0-9a-f]+-[0-9a-f]+ / {lib = ($6 ~ /LLVM|dri|swrast|libGL|glapi|gallium/)} lib && /^Rss:/ {s += $2} END {print s + 0}' "/proc/$pid/smaps")
  echo "shelf, -videodriver $driver: resident $((rss / 1024)) MB, of which OpenGL and LLVM $((gl / 1024)) MB"
  kill -TERM "$pid"
  wait "$pid" || true
  rm -rf "$home"
done
